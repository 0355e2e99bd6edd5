// After the first frame, a frame allocates nothing: counted over 100 frames of the program's own start-up
// and frame code on a real context. This binary replaces the global operator new, so it
// counts every allocation made through it (the GL driver, written in C, allocates with malloc and is not
// counted).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "camera/camera.h"
#include "files.h"
#include "gl_context.h"
#include "scene/visible_world.h"
#include "shell/options.h"
#include "shell/play.h"
#include "shell/shell.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The replacements pair malloc with free, as the standard allows; GCC's pairing check cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST_F(GlTest, FramesAfterTheFirstAllocateNothing) {
    TempDir dir;
    placeAllAssets(dir);
    const std::string vertex = dir.file("vertexshader.vs"), fragment = dir.file("fragmentshader.glsl"),
                      container = dir.file("container.jpg"), face = dir.file("awesomeface.png");
    Resources resources = startUp({vertex.c_str(), fragment.c_str(), container.c_str(), face.c_str()});
    // The trace goes where the program writes it, standard output, sent to /dev/null while frames run.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    ASSERT_GE(devnull, 0);
    dup2(devnull, STDOUT_FILENO);

    // The program's own frame, with what a held W, a cursor motion and a wheel click do between frames (the
    // hidden window gets no real input).
    double cursorX = 400.0;
    const auto frame = [&] {
        camera.ProcessKeyboard(FORWARD, deltaTime);
        mouse_callback(window_, cursorX += 1.0, 300.0);
        scroll_callback(window_, 0.0, 0.0);
        runFrame(window_, resources);
    };
    frame();
    counting = true;
    for (int k = 0; k < 100; ++k) frame();
    counting = false;
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(devnull);
    close(savedStdout);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A maze given by option, drawn by chunks: once the chunks round the eye are built, turning on the spot
// (what a frame does most) allocates nothing either, the cast and the draw lists reusing their storage.
TEST_F(GlTest, AMazesFramesAllocateNothingOnceItsChunksAreBuilt) {
    TempDir dir;
    placeAllAssets(dir);
    const std::string vertex = dir.file("vertexshader.vs"), fragment = dir.file("fragmentshader.glsl"),
                      container = dir.file("container.jpg"), face = dir.file("awesomeface.png");
    const char* words[] = {"mazewalk", "--random", "--seed", "3", "--size", "301"};
    std::string error;
    const std::optional<PlayOptions> options = parseCommandLine(6, words, error);
    ASSERT_TRUE(options) << error;
    std::optional<PlayState> play = preparePlay(*options, error);
    ASSERT_TRUE(play) << error;
    Resources resources = startUp({vertex.c_str(), fragment.c_str(), container.c_str(), face.c_str()});
    resources.play = std::move(*play);
    startPlay(resources.play);
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    ASSERT_GE(devnull, 0);
    dup2(devnull, STDOUT_FILENO);

    double cursorX = 400.0;
    const auto frame = [&] {
        mouse_callback(window_, cursorX += 7.0, 300.0);
        runFrame(window_, resources);
    };
    // Into the maze, then every chunk of the reach built (a few a frame) and a whole turn seen.
    camera.Position = glm::vec3(151.0f, 0.0f, 151.0f);
    int quiet = 0;
    for (int k = 0; k < 2000 && quiet < 600; ++k) {
        frame();
        quiet = visibleWorldStats(resources.play.world).chunksBuilt == 0 ? quiet + 1 : 0;
    }
    ASSERT_EQ(quiet, 600) << "the chunks round the eye were never all built";
    counting = true;
    for (int k = 0; k < 100; ++k) frame();
    counting = false;
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(devnull);
    close(savedStdout);
    EXPECT_GT(visibleWorldStats(resources.play.world).chunksDrawn, 0);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
