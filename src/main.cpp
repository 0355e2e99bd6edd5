#include <cstdio>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "platform/platform.h"
#include "scene/trace.h"
#include "shell/shell.h"

int main() {
    prepareStandardStreams();
    catchEndingRequests();
    GLFWwindow* window = createWindow();
    if (window == nullptr) {
        std::printf("failed to create window");
        return -1;
    }
    // glad 2's loader entry; 0 means the GL 3.3 core entry points could not be loaded.
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::printf("failed to initlize glad");
        return -1;
    }
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    Resources resources = startUp();

    while (!glfwWindowShouldClose(window) && endingRequest() == 0) runFrame(window, resources);

    glfwTerminate();  // ends the context and every GL object with it
    if (endingRequest() != 0) endFor(endingRequest());
    // A trace that stopped short is a failure a script must be able to tell from a whole one.
    return standardTrace().failed ? 1 : 0;
}
