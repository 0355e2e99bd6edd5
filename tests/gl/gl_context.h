#pragma once

#include <memory>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "xserver.h"

// A hidden 800 x 600 window with a GL 3.3 core context, current, on a private Xvfb. A test that cannot get
// one fails: a GL test is never skipped.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<XServer> server_;
    GLFWwindow* window_ = nullptr;
};

// Reads the pixel at (x, y) of the current framebuffer, y up, as RGBA bytes.
struct Pixel {
    int r, g, b, a;
};
Pixel readPixel(int x, int y);
