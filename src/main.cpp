#include <cstdio>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_platform.h"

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
    return walk(window, resources);
}
