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

}  // namespace
