// GLFW where its library holds one platform only (Windows, the browser): nothing to choose.

#include "shell/glfw_start.h"

#include <GLFW/glfw3.h>

void initGlfw() {
    glfwInit();  // a failure here shows as a failed window
}
