// A desktop GLFW: the window above the others and focused when shown, a loop of its own, GLFW's own input.

#include "shell/shell_platform.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "platform/platform.h"
#include "scene/trace.h"
#include "shell/shell.h"

void hintWindowShowing() {
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
}

int walk(GLFWwindow* window, Resources& resources) {
    deferEndingRequests();
    while (!glfwWindowShouldClose(window) && endingRequest() == 0) runFrame(window, resources);

    glfwTerminate();  // ends the context and every GL object with it
    if (endingRequest() != 0) endFor(endingRequest());
    // A trace that stopped short is a failure a script must be able to tell from a whole one.
    return standardTrace().failed ? 1 : 0;
}

// GLFW's cursor is the window's own, and its wheel already counts notches.
void createInput(GLFWwindow* window) {
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPosCallback(window, mouse_callback);
    glfwSetScrollCallback(window, scroll_callback);
}

// GLFW's key tokens are physical keys on the desktop.
bool isKeyDown(GLFWwindow* window, int key) { return glfwGetKey(window, key) == GLFW_PRESS; }

// As the resize callback does for every later size: the framebuffer's pixels, not the window's coordinates.
void fitViewport(GLFWwindow* window) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
}
