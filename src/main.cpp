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
        reportStartFailure("failed to create window");
        return -1;
    }
    // glad 2's loader entry; 0 means the GL 3.3 core entry points could not be loaded. (On the web the context
    // reports "OpenGL ES 3.0" (WebGL 2), so glad loads the core entry points up to 3.0: the ones WebGL 2 has.)
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        reportStartFailure("failed to initlize glad");
        return -1;
    }
    fitViewport(window);
    Resources resources = startUp();
    return walk(window, resources);
}
