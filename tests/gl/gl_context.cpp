/*
 * Gives a GL test its own X server, window and context and takes them down after it in reverse
 * order, so no GL state passes from one test to the next.
 */
#include "gl_context.h"

#include <cstdlib>

void GlTest::SetUp() {
    server_ = std::make_unique<XServer>();
    ASSERT_FALSE(server_->display().empty()) << "no private Xvfb could be started";
    // Set before glfwInit, which connects to the display named here.
    setenv("DISPLAY", server_->display().c_str(), 1);
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(800, 600, "gl test", nullptr, nullptr);
    ASSERT_NE(window_, nullptr) << "no GL 3.3 core context on " << server_->display();
    glfwMakeContextCurrent(window_);
    ASSERT_NE(gladLoadGL(glfwGetProcAddress), 0);
    glViewport(0, 0, 800, 600);
}

void GlTest::TearDown() {
    // Still null if SetUp stopped at an earlier assertion, as TearDown runs even then.
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
    // Last, because GLFW needs its display connection until it terminates.
    server_.reset();
}

Pixel readPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}
