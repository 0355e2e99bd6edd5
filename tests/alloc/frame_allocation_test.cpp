// After the first frame, updating and drawing a frame allocates nothing: counted over 100 frames of the
// program's own update and draw code on a real context. This binary replaces the global operator new, so it
// counts every allocation made through it (the GL driver, written in C, allocates with malloc and is not
// counted).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "camera/camera.h"
#include "camera/physics.h"
#include "files.h"
#include "gl_context.h"
#include "render/quad_mesh.h"
#include "render/shader.h"
#include "render/sphere_mesh.h"
#include "render/textures.h"
#include "scene/ball.h"
#include "scene/scene.h"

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
    Shader shader(dir.file("vertexshader.vs").c_str(), dir.file("fragmentshader.glsl").c_str());
    const QuadMesh quad = createQuadMesh();
    const SphereMesh sphere = createSphereMesh(kBallRadius);
    const Textures textures = loadTextures(dir.file("container.jpg").c_str(), dir.file("awesomeface.png").c_str());
    shader.use();
    shader.setInt("texture1", 0);
    shader.setInt("texture2", 1);
    glEnable(GL_DEPTH_TEST);
    Ball ball = createBall(camera);
    const SceneResources scene{shader, quad, sphere, textures};
    // The trace goes where the program writes it, standard output, sent to /dev/null while frames run.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    ASSERT_GE(devnull, 0);
    dup2(devnull, STDOUT_FILENO);

    float lastFrame = 0.0f;
    const auto frame = [&] {
        const float now = static_cast<float>(glfwGetTime());
        const float deltaTime = now - lastFrame;
        lastFrame = now;
        updatePhysics(deltaTime);
        camera.ProcessKeyboard(FORWARD, deltaTime);  // what W does, and a turn as the cursor gives it
        camera.ProcessMouseMovement(1.0f, 0.0f, 1);
        camera.ProcessMouseScroll(0.0f);
        updateBall(ball, deltaTime);
        glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        drawScene(scene, ball);
        glBindVertexArray(0);
        glfwSwapBuffers(window_);
        glfwPollEvents();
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

}  // namespace
