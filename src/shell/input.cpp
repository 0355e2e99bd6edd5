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
    if (glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
    if (glfwGetKey(window, GLFW_KEY_F) == GLFW_PRESS) setWireFrame(false);
    if (glfwGetKey(window, GLFW_KEY_H) == GLFW_PRESS) setWireFrame(true);
    if (glfwGetKey(window, GLFW_KEY_W) == GLFW_PRESS) camera.ProcessKeyboard(FORWARD, deltaTime);
    if (glfwGetKey(window, GLFW_KEY_S) == GLFW_PRESS) camera.ProcessKeyboard(BACKWARD, deltaTime);
    if (glfwGetKey(window, GLFW_KEY_A) == GLFW_PRESS) camera.ProcessKeyboard(LEFT, deltaTime);
    if (glfwGetKey(window, GLFW_KEY_D) == GLFW_PRESS) camera.ProcessKeyboard(RIGHT, deltaTime);
    if (glfwGetKey(window, GLFW_KEY_SPACE) == GLFW_PRESS) startJump(camera);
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
    camera.ProcessMouseScroll(static_cast<float>(wheelNotches(yoffset)));
}
