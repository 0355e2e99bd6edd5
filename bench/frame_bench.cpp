// The benchmark's companion. Run from build/ like the program, so that "../" finds the assets.
//
//   frame_bench clear|scene|onedraw SECONDS SPAWN_NS
//     opens the program's window and draws for SECONDS, after a half-second warm-up, one of
//       clear    clear and swap only: what a frame costs before anything is drawn;
//       scene    the program's own start-up and frame (startUp, runFrame), its trace sent to /dev/null;
//       onedraw  the same quads and ball baked into one buffer and drawn with one call and the same shaders,
//                a reference for what the fixed one-draw-per-quad structure costs (the program never does this).
//     SPAWN_NS: CLOCK_MONOTONIC nanoseconds when it was started.
//     prints: mode=... frames=N seconds=S fps=F startup_ms=T total_frames=M
//       (startup: spawn to the first frame presented)
//
//   frame_bench count WARMUP FRAMES
//     for callgrind with --collect-atstart=no: the program's start-up, WARMUP frames of runFrame uncollected
//     (the shader compiles and every first-use cost of the driver fall there), then FRAMES frames with
//     collection switched on around each runFrame call only, on this thread only; with --instr-atstart=no
//     too, start-up and warm-up also run uninstrumented (faster). Outside valgrind the requests do nothing.
//     prints: mode=count warmup=W frames=N valgrind=0|1
//
//   frame_bench sweep WARMUP FRAMES CELLS
//     the program's start-up, then its frame (runFrame) at reachable open cells x the four headings +x, -x, +z,
//     -z: before every frame the camera is placed at the cell's centre, eye height 0, pitch 0, the start-up
//     Fov. Each view draws WARMUP frames untimed, FRAMES frames timed one by one, then one more untimed inside
//     an occlusion query of GL_SAMPLES_PASSED (fragments that passed the depth test: what the driver wrote).
//     CELLS: "all" (every reachable cell, row by row) or a number N of them spread evenly over that order.
//     prints, per view: view i=I j=J heading=H median_ms=M mean_ms=A quads=Q samples=S
//       (quads: the maze's quads, from the program's own walkWorld, with a corner inside the view frustum
//       of the program's projection, or spanning it), then mode=sweep views=N fov=F quads=Q (the maze's)
//
//   frame_bench startup whole|parts SPAWN_NS
//     start-up taken apart, in milliseconds from the spawn (SPAWN_NS) to the end of each step:
//       whole  main reached, createWindow, gladLoadGL (and the viewport), startUp, the first runFrame (its swap
//              presents it; a glFinish after it), a second runFrame;
//       parts  main reached, createWindow, gladLoadGL, the program's Shader from its two files, its quad and
//              sphere meshes, decodeImageFile of the crate (RGB) and of the face (RGBA) as loadTextures decodes
//              them, then loadTextures itself (decodes again, uploads, builds the mipmaps) and a glFinish.
//              Upload and mipmaps are loadTextures' time less the two decodes before it.
//     prints: mode=startup-whole main_ms=.. window_ms=.. loader_ms=.. startup_ms=.. first_frame_ms=..
//       second_frame_ms=..; or mode=startup-parts main_ms=.. window_ms=.. loader_ms=.. shader_ms=..
//       meshes_ms=.. decode_container_ms=.. decode_face_ms=.. textures_ms=.. finish_ms=..
//
//   frame_bench maze WARMUP FRAMES CELLS SPAWN_NS -- PROGRAM_OPTIONS...
//     a maze given by the program's own options (--random --seed N --size N, --maze FILE), read or made,
//     its window, startUp and startPlay exactly as main does them, then the program's frame (runFrame) at
//     CELLS open cells spread evenly over the maze in row order, each looking along the four headings, the
//     camera placed before every frame as the sweep places it. Each view draws at least WARMUP frames
//     untimed, and more until a frame builds no chunk (what a walk there would have built ahead), then FRAMES
//     timed one by one. startup: spawn to the first frame presented (its swap, then a glFinish).
//     prints: startup_ms=T maze_ms=M (options read and the maze made), per view: view i=I j=J heading=H
//       median_ms=M chunks=C quads=Q draws=D built_in_warmup=B, then mode=maze views=N rows=R columns=C
//       peak_rss_kb=K (the process's peak resident memory) slots=S
//
//   frame_bench mazewalk SECONDS SPEED SPAWN_NS -- PROGRAM_OPTIONS...
//     the same start, then the program's frame with the camera flown (walls do not stop it) at SPEED units a
//     second from the start along the maze's diagonal, turning back at its edges, for SECONDS; the resident
//     memory is sampled once a second.
//     prints: rss_kb=A,B,C,..., frame_ms median=M p99=P max=X (each frame's runFrame), then mode=mazewalk
//       frames=N seconds=S peak_rss_kb=K slots=S
//
//   frame_bench flush CALLS PACED_CALLS
//     times the program's writeTrace (eight lines, then one fflush: one write system call) into memory
//     (open_memstream: the same formatting, no system call), into a regular file in the working directory,
//     and into a pipe that a child process drains: CALLS calls back to back, then PACED_CALLS calls one a
//     millisecond, as a frame loop writes (each timed alone).
//     prints: mode=flush calls=N memory_us=A file_us=B pipe_us=C paced_calls=M paced_memory_us=D
//       paced_file_us=E paced_pipe_us=F (microseconds per call, means)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image.h>
#include <valgrind/callgrind.h>

#include "camera/camera.h"
#include "map_picture.h"
#include "render/image.h"
#include "render/quad_mesh.h"
#include "render/sphere_mesh.h"
#include "render/textures.h"
#include "scene/ball.h"
#include "scene/scene.h"
#include "scene/trace.h"
#include "scene/world_pass.h"
#include "views.h"
#include "shell/options.h"
#include "shell/play.h"
#include "shell/shell.h"

namespace {

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Every quad of the maze and the ball, in world space, in one vertex array.
struct OneDraw {
    unsigned int vertexArray = 0;
    int indexCount = 0;
};

OneDraw createOneDraw(const SphereMesh& sphere, const Ball& ball) {
    std::vector<SphereVertex> vertices;
    std::vector<unsigned int> indices;
    walkWorld(
        worldMap, [](int, int, CellTexture) {},
        [&](int, int, QuadKind, const glm::mat4& model) {
            const auto base = static_cast<unsigned int>(vertices.size());
            for (int v = 0; v < 4; ++v) {
                const float* q = &QuadVertices[v * 5];
                const glm::vec4 p = model * glm::vec4(q[0], q[1], q[2], 1.0f);
                vertices.push_back({glm::vec3(p), glm::vec3(0.0f), glm::vec2(q[3], q[4])});
            }
            for (unsigned int k : QuadIndices) indices.push_back(base + k);
        });
    const auto base = static_cast<unsigned int>(vertices.size());
    for (SphereVertex v : sphere.Vertices) {
        v.Position += ball.Position;
        vertices.push_back(v);
    }
    for (unsigned int k : sphere.Indices) indices.push_back(base + k);

    OneDraw d;
    d.vertexArray = uploadSphereVertices(vertices, indices).VertexArray;
    d.indexCount = static_cast<int>(indices.size());
    return d;
}

// The one-draw reference frame: the program's shader, textures and projection, every quad and the ball at once.
void drawOneDraw(Resources& resources, const OneDraw& one) {
    resources.shader.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources.textures.ContainerTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, resources.textures.FaceTexture);
    resources.shader.setMat4("mvp", projectionFor(camera, resources.textures) * camera.GetViewMatrix());
    glBindVertexArray(one.vertexArray);
    glDrawElements(GL_TRIANGLES, one.indexCount, GL_UNSIGNED_INT, nullptr);
}

// Microseconds per call of writeTrace into `out`, the mean of `calls` calls after a few hundred uncounted ones.
// The ball moves a little between calls so that every record is formatted anew, as in the program. With a
// pause, each call is timed alone after `pauseUs` microseconds asleep, as the program writes once a frame: a
// pipe's reader has then gone to sleep and the write must wake it, and the caches have cooled.
double microsecondsPerTrace(std::FILE* out, int calls, int pauseUs) {
    Ball ball = createBall(camera);
    for (int i = 0; i < 200; ++i) writeTrace(out, ball, camera);
    const timespec pause{0, pauseUs * 1000L};
    long long spent = 0;
    long long start = monotonicNs();
    for (int i = 0; i < calls; ++i) {
        ball.Position.y = static_cast<float>(i % 1000) * 0.005f;
        if (pauseUs > 0) {
            nanosleep(&pause, nullptr);
            start = monotonicNs();
        }
        writeTrace(out, ball, camera);
        if (pauseUs > 0) spent += monotonicNs() - start;
    }
    if (pauseUs == 0) spent = monotonicNs() - start;
    return static_cast<double>(spent) / 1e3 / calls;
}

// The flush mode's three sinks, each behind the same FILE interface writeTrace sees in the program: a
// memory stream (its fflush only copies), a regular file, a pipe. Each is timed back to back (`calls` calls)
// and paced (`pacedCalls` calls, one a millisecond). Returns 1 when a sink could not be made.
int measureFlush(std::FILE* report, int calls, int pacedCalls) {
    constexpr int kPauseUs = 1000;
    double memoryUs[2], fileUs[2], pipeUs[2];  // [0] back to back, [1] paced

    char* memory = nullptr;
    std::size_t memorySize = 0;
    std::FILE* inMemory = open_memstream(&memory, &memorySize);
    if (inMemory == nullptr) return 1;
    memoryUs[0] = microsecondsPerTrace(inMemory, calls, 0);
    memoryUs[1] = microsecondsPerTrace(inMemory, pacedCalls, kPauseUs);
    std::fclose(inMemory);
    std::free(memory);

    // A regular file beside the program, unlinked at once: the page cache takes the writes.
    char name[] = "flush-bench-XXXXXX";
    const int fileFd = mkstemp(name);
    if (fileFd < 0) return 1;
    unlink(name);
    std::FILE* inFile = fdopen(fileFd, "w");
    if (inFile == nullptr) return 1;
    fileUs[0] = microsecondsPerTrace(inFile, calls, 0);
    fileUs[1] = microsecondsPerTrace(inFile, pacedCalls, kPauseUs);
    std::fclose(inFile);

    // A pipe to a child that reads until the end, as a reader following the trace does; back to back, the
    // writer blocks whenever the pipe's 64 KiB are full, so the reader's pace is part of the figure.
    int ends[2];
    if (pipe(ends) != 0) return 1;
    const pid_t reader = fork();
    if (reader < 0) return 1;
    if (reader == 0) {
        close(ends[1]);
        char buffer[65536];
        while (read(ends[0], buffer, sizeof buffer) > 0) {
        }
        _exit(0);
    }
    close(ends[0]);
    std::FILE* inPipe = fdopen(ends[1], "w");
    if (inPipe == nullptr) return 1;
    pipeUs[0] = microsecondsPerTrace(inPipe, calls, 0);
    pipeUs[1] = microsecondsPerTrace(inPipe, pacedCalls, kPauseUs);
    std::fclose(inPipe);  // the reader sees the end and exits
    int status = 0;
    waitpid(reader, &status, 0);

    std::fprintf(report,
                 "mode=flush calls=%d memory_us=%.4f file_us=%.4f pipe_us=%.4f paced_calls=%d paced_memory_us=%.4f "
                 "paced_file_us=%.4f paced_pipe_us=%.4f\n",
                 calls, memoryUs[0], fileUs[0], pipeUs[0], pacedCalls, memoryUs[1], fileUs[1], pipeUs[1]);
    return 0;
}


// The maze's quads at least partly inside the view frustum of drawScene's projection for the current
// camera: a quad is out only when its four corners lie beyond one and the same clip plane. Occlusion is
// not considered; the ball is not a quad.
int quadsInView(const Textures& textures) {
    const glm::mat4 projectionView = projectionFor(camera, textures) * camera.GetViewMatrix();
    int inView = 0;
    walkWorld(
        worldMap, [](int, int, CellTexture) {},
        [&](int, int, QuadKind, const glm::mat4& model) {
            int outside[6] = {};  // corners beyond -x, +x, -y, +y, -z, +z
            for (int v = 0; v < 4; ++v) {
                const float* q = &QuadVertices[v * 5];
                const glm::vec4 c = projectionView * model * glm::vec4(q[0], q[1], q[2], 1.0f);
                for (int axis = 0; axis < 3; ++axis) {
                    outside[2 * axis] += c[axis] < -c.w;
                    outside[2 * axis + 1] += c[axis] > c.w;
                }
            }
            if (std::none_of(std::begin(outside), std::end(outside), [](int n) { return n == 4; })) ++inView;
        });
    return inView;
}

int sweep(std::FILE* report, GLFWwindow* window, int warmup, int frames, const std::string& cells) {
    Resources resources = startUp();
    const float fov = camera.Fov;
    const Reachable reachable = reachableFromStart();
    std::vector<std::pair<int, int>> all;
    for (int i = 0; i < kMapSize; ++i)
        for (int j = 0; j < kMapSize; ++j)
            if (reachable.cell[i][j]) all.push_back({i, j});
    std::vector<std::pair<int, int>> chosen = all;
    if (cells != "all") {
        const int n = std::atoi(cells.c_str());
        if (n <= 0 || n > static_cast<int>(all.size())) return 2;
        chosen.clear();
        for (int k = 0; k < n; ++k) chosen.push_back(all[(static_cast<std::size_t>(k) * all.size()) / n]);
    }
    unsigned int query = 0;
    glGenQueries(1, &query);
    std::vector<double> ms(static_cast<std::size_t>(frames));
    int views = 0;
    for (const auto& [i, j] : chosen) {
        for (const Heading& h : kHeadings) {
            for (int f = 0; f < warmup; ++f) {
                placeCamera(i, j, h.yaw, fov);
                runFrame(window, resources);
            }
            glFinish();
            for (int f = 0; f < frames; ++f) {
                placeCamera(i, j, h.yaw, fov);
                const long long start = monotonicNs();
                runFrame(window, resources);  // its swap waits for the rasterizer: the frame is done
                ms[static_cast<std::size_t>(f)] = static_cast<double>(monotonicNs() - start) / 1e6;
            }
            double mean = 0.0;
            for (double m : ms) mean += m / frames;
            std::vector<double> sorted = ms;
            std::sort(sorted.begin(), sorted.end());
            const double median = frames % 2 ? sorted[frames / 2] : (sorted[frames / 2 - 1] + sorted[frames / 2]) / 2;
            placeCamera(i, j, h.yaw, fov);
            const int quads = quadsInView(resources.textures);
            glBeginQuery(GL_SAMPLES_PASSED, query);
            runFrame(window, resources);
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint samples = 0;
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
            std::fprintf(report, "view i=%d j=%d heading=%s median_ms=%.3f mean_ms=%.3f quads=%d samples=%u\n", i, j,
                         h.name, median, mean, quads, samples);
            ++views;
        }
    }
    glDeleteQueries(1, &query);
    int mazeQuads = 0;
    walkWorld(worldMap, [](int, int, CellTexture) {}, [&](int, int, QuadKind, const glm::mat4&) { ++mazeQuads; });
    std::fprintf(report, "mode=sweep views=%d fov=%g quads=%d\n", views, fov, mazeQuads);
    return 0;
}

// Start-up step by step with the program's own calls; see the usage at the top. Returns the exit status.
int startupSteps(std::FILE* report, const std::string& how, long long spawn, long long mainReached) {
    const auto since = [spawn](long long t) { return static_cast<double>(t - spawn) / 1e6; };
    GLFWwindow* window = createWindow();
    const long long windowDone = monotonicNs();
    if (window == nullptr || gladLoadGL(glfwGetProcAddress) == 0) return 1;
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    const long long loaderDone = monotonicNs();
    const AssetPaths assets;
    if (how == "whole") {
        Resources resources = startUp(assets);
        const long long startUpDone = monotonicNs();
        runFrame(window, resources);
        glFinish();
        const long long firstDone = monotonicNs();
        runFrame(window, resources);
        glFinish();
        const long long secondDone = monotonicNs();
        std::fprintf(report,
                     "mode=startup-whole main_ms=%.2f window_ms=%.2f loader_ms=%.2f startup_ms=%.2f "
                     "first_frame_ms=%.2f second_frame_ms=%.2f\n",
                     since(mainReached), since(windowDone), since(loaderDone), since(startUpDone), since(firstDone),
                     since(secondDone));
    } else {
        const Shader shader(assets.vertexShader, assets.fragmentShader);
        const long long shaderDone = monotonicNs();
        const QuadMesh quad = createQuadMesh();
        const SphereMesh sphere = createSphereMesh(kBallRadius);
        const long long meshesDone = monotonicNs();
        // The decodes loadTextures makes, with its limits and its vertical flip, each alone.
        ImageLimits limits;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxSide);
        stbi_set_flip_vertically_on_load(1);
        const bool container = decodeImageFile(assets.container, 3, limits).has_value();
        const long long containerDone = monotonicNs();
        const bool face = decodeImageFile(assets.face, 4, limits).has_value();
        const long long faceDone = monotonicNs();
        const Textures textures = loadTextures(assets.container, assets.face);
        const long long texturesDone = monotonicNs();
        glFinish();
        const long long finishDone = monotonicNs();
        if (!container || !face || shader.ProgramId == 0 || textures.FaceTexture == 0 || quad.VertexArray == 0 ||
            sphere.VertexArray == 0)
            return 1;
        std::fprintf(report,
                     "mode=startup-parts main_ms=%.2f window_ms=%.2f loader_ms=%.2f shader_ms=%.2f meshes_ms=%.2f "
                     "decode_container_ms=%.2f decode_face_ms=%.2f textures_ms=%.2f finish_ms=%.2f\n",
                     since(mainReached), since(windowDone), since(loaderDone), since(shaderDone), since(meshesDone),
                     since(containerDone), since(faceDone), since(texturesDone), since(finishDone));
    }
    return 0;
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// main's start for the program's options (argv[first..]): the maze read or made before the window, then the
// window, the loader, startUp and startPlay; spawn to the first frame presented goes into startupMs.
struct MazeRun {
    GLFWwindow* window = nullptr;
    std::optional<Resources> resources;
    double startupMs = 0.0;
    double mazeMs = 0.0;
};

bool startMaze(int argc, char** argv, int first, long long spawn, MazeRun& run) {
    std::vector<const char*> words = {"mazewalk"};
    for (int k = first; k < argc; ++k) words.push_back(argv[k]);
    std::string error;
    const long long begun = monotonicNs();
    const std::optional<PlayOptions> options = parseCommandLine(static_cast<int>(words.size()), words.data(), error);
    if (!options || !options->play()) {
        std::fprintf(stderr, "frame_bench: %s\n", options ? "no maze option" : error.c_str());
        return false;
    }
    std::optional<PlayState> play = preparePlay(*options, error);
    if (!play) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        return false;
    }
    run.mazeMs = static_cast<double>(monotonicNs() - begun) / 1e6;
    run.window = createWindow();
    if (run.window == nullptr || gladLoadGL(glfwGetProcAddress) == 0) return false;
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    run.resources.emplace(startUp());
    run.resources->play = std::move(*play);
    startPlay(run.resources->play);
    runFrame(run.window, *run.resources);
    glFinish();
    run.startupMs = static_cast<double>(monotonicNs() - spawn) / 1e6;
    return true;
}

int mazeSweep(std::FILE* report, MazeRun& run, int warmup, int frames, int cells) {
    Resources& resources = *run.resources;
    const Maze& maze = resources.play.maze;
    const float fov = camera.Fov;
    std::vector<std::pair<int, int>> open;
    for (int i = 0; i < maze.rows; ++i)
        for (int j = 0; j < maze.columns; ++j)
            if (maze.isOpen(i, j)) open.push_back({i, j});
    if (cells <= 0 || cells > static_cast<int>(open.size())) return 2;
    std::vector<double> ms(static_cast<std::size_t>(frames));
    int views = 0;
    for (int k = 0; k < cells; ++k) {
        const auto [i, j] = open[(static_cast<std::size_t>(k) * open.size()) / static_cast<std::size_t>(cells)];
        for (const Heading& h : kHeadings) {
            int built = 0;
            for (int f = 0; f < warmup + 200; ++f) {
                placeCamera(i, j, h.yaw, fov);
                runFrame(run.window, resources);
                const int now = visibleWorldStats(resources.play.world).chunksBuilt;
                built += now;
                if (f + 1 >= warmup && now == 0) break;
            }
            glFinish();
            for (int f = 0; f < frames; ++f) {
                placeCamera(i, j, h.yaw, fov);
                const long long start = monotonicNs();
                runFrame(run.window, resources);
                ms[static_cast<std::size_t>(f)] = static_cast<double>(monotonicNs() - start) / 1e6;
            }
            std::vector<double> sorted = ms;
            std::sort(sorted.begin(), sorted.end());
            const double median = frames % 2 ? sorted[frames / 2] : (sorted[frames / 2 - 1] + sorted[frames / 2]) / 2;
            const VisibleWorldStats stats = visibleWorldStats(resources.play.world);
            std::fprintf(report, "view i=%d j=%d heading=%s median_ms=%.3f chunks=%d quads=%d draws=%d built_in_warmup=%d\n",
                         i, j, h.name, median, stats.chunksDrawn, stats.quadsDrawn, stats.draws, built);
            ++views;
        }
    }
    std::fprintf(report, "mode=maze views=%d rows=%d columns=%d peak_rss_kb=%ld slots=%d\n", views, maze.rows,
                 maze.columns, peakResidentKb(), visibleWorldStats(resources.play.world).slots);
    return 0;
}

int mazeWalk(std::FILE* report, MazeRun& run, double seconds, float speed) {
    Resources& resources = *run.resources;
    const Maze& maze = resources.play.maze;
    glm::vec2 at(static_cast<float>(maze.start.i), static_cast<float>(maze.start.j));
    glm::vec2 heading = glm::normalize(glm::vec2(static_cast<float>(maze.rows), static_cast<float>(maze.columns)));
    const float fov = camera.Fov;
    std::string samples;
    std::vector<double> frameMs;
    frameMs.reserve(100000);
    const long long begun = monotonicNs();
    long long previous = begun, nextSample = begun;
    int frames = 0;
    while (monotonicNs() - begun < static_cast<long long>(seconds * 1e9)) {
        const long long now = monotonicNs();
        if (now >= nextSample) {
            samples += (samples.empty() ? "" : ",") + std::to_string(residentKb());
            nextSample += 1000000000LL;
        }
        at += heading * (speed * static_cast<float>(now - previous) / 1e9f);
        previous = now;
        for (int axis = 0; axis < 2; ++axis) {
            const float high = static_cast<float>(axis == 0 ? maze.rows : maze.columns) - 1.0f;
            if (at[axis] < 0.0f || at[axis] > high) {
                heading[axis] = -heading[axis];
                at[axis] = std::min(std::max(at[axis], 0.0f), high);
            }
        }
        placeCamera(0, 0, glm::degrees(std::atan2(heading.y, heading.x)), fov);
        camera.Position = glm::vec3(at.x, 0.0f, at.y);
        const long long start = monotonicNs();
        runFrame(run.window, resources);
        frameMs.push_back(static_cast<double>(monotonicNs() - start) / 1e6);
        ++frames;
    }
    std::sort(frameMs.begin(), frameMs.end());
    const auto rank = [&](double share) {
        return frameMs.empty() ? 0.0 : frameMs[std::min(frameMs.size() - 1, static_cast<std::size_t>(share * frameMs.size()))];
    };
    std::fprintf(report, "rss_kb=%s\nframe_ms median=%.3f p99=%.3f max=%.3f\n", samples.c_str(), rank(0.5), rank(0.99),
                 rank(1.0));
    std::fprintf(report, "mode=mazewalk frames=%d seconds=%.3f peak_rss_kb=%ld slots=%d\n", frames,
                 static_cast<double>(monotonicNs() - begun) / 1e9, peakResidentKb(),
                 visibleWorldStats(resources.play.world).slots);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long long mainReached = monotonicNs();
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool timed = mode == "clear" || mode == "scene" || mode == "onedraw";
    const auto usage = [&](std::FILE* to) {
        std::fprintf(to,
                     "usage: %s clear|scene|onedraw SECONDS SPAWN_NS\n"
                     "       %s count WARMUP FRAMES\n"
                     "       %s sweep WARMUP FRAMES all|CELLS\n"
                     "       %s startup whole|parts SPAWN_NS\n"
                     "       %s flush CALLS PACED_CALLS\n"
                     "       %s maze WARMUP FRAMES CELLS SPAWN_NS -- PROGRAM_OPTIONS...\n"
                     "       %s mazewalk SECONDS SPEED SPAWN_NS -- PROGRAM_OPTIONS...\n"
                     "(each mode is described at the top of bench/frame_bench.cpp; script/bench runs them)\n",
                     argv[0], argv[0], argv[0], argv[0], argv[0], argv[0], argv[0]);
    };
    // Asked for, the usage is the answer (standard output, status 0), as with the other tools.
    if (argc == 2 && (mode == "--help" || mode == "-h")) {
        usage(stdout);
        return 0;
    }
    const bool mazeMode = (mode == "maze" && argc >= 8 && std::strcmp(argv[6], "--") == 0) ||
                          (mode == "mazewalk" && argc >= 7 && std::strcmp(argv[5], "--") == 0);
    if (!(mazeMode || (timed && argc == 4) || (mode == "count" && argc == 4) || (mode == "flush" && argc == 4) ||
          (mode == "sweep" && argc == 5) ||
          (mode == "startup" && argc == 4 && (std::strcmp(argv[2], "whole") == 0 || std::strcmp(argv[2], "parts") == 0)))) {
        usage(stderr);
        return 2;
    }

    // The program's frame writes its trace to standard output, as the program does, here into /dev/null; the
    // figures go out on the original standard output.
    std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    std::fflush(stdout);
    const int devnull = open("/dev/null", O_WRONLY);
    if (report == nullptr || devnull < 0 || dup2(devnull, STDOUT_FILENO) < 0) return 1;
    close(devnull);

    if (mode == "flush") {
        const int calls = std::atoi(argv[2]);
        const int pacedCalls = std::atoi(argv[3]);
        if (calls <= 0 || pacedCalls <= 0) return 2;
        const int failed = measureFlush(report, calls, pacedCalls);
        std::fclose(report);
        return failed;
    }

    if (mode == "startup") {
        const int failed = startupSteps(report, argv[2], std::atoll(argv[3]), mainReached);
        std::fclose(report);
        glfwTerminate();
        return failed;
    }

    if (mazeMode) {
        MazeRun run;
        const bool sweeping = mode == "maze";
        if (!startMaze(argc, argv, sweeping ? 7 : 6, std::atoll(argv[sweeping ? 5 : 4]), run)) return 1;
        std::fprintf(report, "startup_ms=%.1f maze_ms=%.1f\n", run.startupMs, run.mazeMs);
        const int failed = sweeping ? mazeSweep(report, run, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]))
                                    : mazeWalk(report, run, std::atof(argv[2]), static_cast<float>(std::atof(argv[3])));
        std::fclose(report);
        glfwTerminate();
        return failed;
    }

    GLFWwindow* window = createWindow();
    if (window == nullptr || gladLoadGL(glfwGetProcAddress) == 0) return 1;
    glViewport(0, 0, kWindowWidth, kWindowHeight);

    if (mode == "sweep") {
        const int warmup = std::atoi(argv[2]);
        const int frames = std::atoi(argv[3]);
        if (warmup < 0 || frames <= 0) return 2;
        const int failed = sweep(report, window, warmup, frames, argv[4]);
        std::fclose(report);
        glfwTerminate();
        return failed;
    }

    if (mode == "count") {
        const int warmup = std::atoi(argv[2]);
        const int frames = std::atoi(argv[3]);
        if (warmup < 0 || frames <= 0) return 2;
        Resources resources = startUp();
        for (int i = 0; i < warmup; ++i) runFrame(window, resources);
        // Under --instr-atstart=no, start-up and warm-up run uninstrumented, several times faster; this
        // starts instrumenting (no counts yet) and does nothing when instrumentation is on already.
        CALLGRIND_START_INSTRUMENTATION;
        // Collection is on only inside these calls; everything else, start-up and warm-up included, and every
        // other thread (llvmpipe's rasterizers) stays uncollected.
        for (int i = 0; i < frames; ++i) {
            CALLGRIND_TOGGLE_COLLECT;
            runFrame(window, resources);
            CALLGRIND_TOGGLE_COLLECT;
        }
        std::fprintf(report, "mode=count warmup=%d frames=%d valgrind=%d\n", warmup, frames,
                     RUNNING_ON_VALGRIND ? 1 : 0);
        std::fclose(report);
        glfwTerminate();
        return 0;
    }

    const double seconds = std::atof(argv[2]);
    const long long spawn = std::atoll(argv[3]);
    std::optional<Resources> resources;
    OneDraw one;
    if (mode != "clear") resources.emplace(startUp());
    if (mode == "onedraw") one = createOneDraw(resources->sphere, resources->ball);
    glEnable(GL_DEPTH_TEST);

    long long firstFrame = 0;
    long long measureStart = 0;
    int frames = 0;
    int totalFrames = 0;
    for (;; ++totalFrames) {
        if (mode == "scene") {
            runFrame(window, *resources);
        } else {
            glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (mode == "onedraw") drawOneDraw(*resources, one);
            glBindVertexArray(0);
            glfwSwapBuffers(window);
            glfwPollEvents();
        }
        const long long t = monotonicNs();
        if (firstFrame == 0) {
            firstFrame = t;
            glFinish();
        }
        // The first half second warms the driver up; frames are counted after it.
        if (measureStart == 0 && t - firstFrame > 500000000LL) measureStart = t;
        if (measureStart != 0) {
            ++frames;
            if (t - measureStart >= static_cast<long long>(seconds * 1e9)) break;
        }
    }
    const double measured = static_cast<double>(monotonicNs() - measureStart) / 1e9;
    std::fprintf(report, "mode=%s frames=%d seconds=%.3f fps=%.2f startup_ms=%.1f total_frames=%d\n", mode.c_str(),
                 frames, measured, frames / measured, static_cast<double>(firstFrame - spawn) / 1e6, totalFrames + 1);
    std::fclose(report);
    glfwTerminate();
    return 0;
}
