// A desktop GLFW: the window above the others and focused when shown, a loop of its own, the wheel in notches.

#include "shell/shell_platform.h"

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

double wheelNotches(double yoffset) { return yoffset; }
