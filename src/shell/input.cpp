#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "camera/camera.h"
#include "camera/physics.h"
#include "render/gl_platform.h"
#include "shell/shell.h"
#include "shell/shell_platform.h"

float lastX = 400.0f;
float lastY = 300.0f;
bool firstMouse = true;

// All keys are tested in this order, every frame.
void processInput(GLFWwindow* window) {
    if (isKeyDown(window, GLFW_KEY_ESCAPE)) glfwSetWindowShouldClose(window, GLFW_TRUE);
    if (isKeyDown(window, GLFW_KEY_F)) setWireFrame(false);
    if (isKeyDown(window, GLFW_KEY_H)) setWireFrame(true);
    if (isKeyDown(window, GLFW_KEY_W)) camera.ProcessKeyboard(FORWARD, deltaTime);
    if (isKeyDown(window, GLFW_KEY_S)) camera.ProcessKeyboard(BACKWARD, deltaTime);
    if (isKeyDown(window, GLFW_KEY_A)) camera.ProcessKeyboard(LEFT, deltaTime);
    if (isKeyDown(window, GLFW_KEY_D)) camera.ProcessKeyboard(RIGHT, deltaTime);
    if (isKeyDown(window, GLFW_KEY_SPACE)) startJump(camera);
}

// The projection keeps its aspect ratio: a resized window stretches the picture.
void framebuffer_size_callback(GLFWwindow*, int width, int height) { glViewport(0, 0, width, height); }

void mouse_callback(GLFWwindow*, double xpos, double ypos) {
    if (firstMouse) {
        lastX = static_cast<float>(xpos);
        lastY = static_cast<float>(ypos);
        firstMouse = false;
    }
    // Worked out in double, then narrowed; the cursor moving up (smaller y) looks up.
    const float xoffset = static_cast<float>(xpos - static_cast<double>(lastX));
    const float yoffset = static_cast<float>(static_cast<double>(lastY) - ypos);
    lastX = static_cast<float>(xpos);
    lastY = static_cast<float>(ypos);
    camera.ProcessMouseMovement(xoffset, yoffset, 1);
}

void scroll_callback(GLFWwindow*, double, double yoffset) {
    camera.ProcessMouseScroll(static_cast<float>(yoffset));
}
