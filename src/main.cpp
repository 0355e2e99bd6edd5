#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "camera/camera.h"
#include "camera/physics.h"
#include "render/quad_mesh.h"
#include "render/shader.h"
#include "render/sphere_mesh.h"
#include "render/textures.h"
#include "scene/ball.h"
#include "scene/scene.h"

// Seconds between this frame's time stamp and the previous one's; the first frame's covers all of start-up.
float deltaTime = 0.0f;
// Seconds on the GLFW timer at the start of the previous frame, single precision like every stamp.
float lastFrame = 0.0f;

// Cursor position of the previous cursor event, GLFW screen coordinates; primed by the first event.
float lastX = 400.0f;
float lastY = 300.0f;
bool firstMouse = true;

void framebuffer_size_callback(GLFWwindow* window, int width, int height);
void mouse_callback(GLFWwindow* window, double xpos, double ypos);
void scroll_callback(GLFWwindow* window, double xoffset, double yoffset);
void processInput(GLFWwindow* window);

static constexpr int kWindowWidth = 800;   // pixels
static constexpr int kWindowHeight = 600;  // pixels

// Started with standard input, output or error closed, the next file opened (the display connection, say)
// would take that descriptor, and the trace would be written into it. Each closed one gets /dev/null.
static void openClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd) {  // only when a lower descriptor could not be opened either
            dup2(opened, fd);
            close(opened);
        }
    }
}

int main() {
    openClosedStandardDescriptors();
    glfwInit();  // a failure here shows as a failed window below
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);

    GLFWwindow* window = glfwCreateWindow(kWindowWidth, kWindowHeight, "testing open gl", nullptr, nullptr);
    if (window == nullptr) {
        std::printf("failed to create window");
        return -1;
    }
    glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPosCallback(window, mouse_callback);
    glfwSetScrollCallback(window, scroll_callback);
    glfwMakeContextCurrent(window);

    // glad 2's loader entry; 0 means the GL 3.3 core entry points could not be loaded.
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::printf("failed to initlize glad");
        return -1;
    }
    glViewport(0, 0, kWindowWidth, kWindowHeight);

    Shader shader("../vertexshader.vs", "../fragmentshader.glsl");
    const QuadMesh quad = createQuadMesh();
    const SphereMesh sphere = createSphereMesh(kBallRadius);
    const Textures textures = loadTextures();
    shader.use();
    shader.setInt("texture1", 0);
    shader.setInt("texture2", 1);
    glEnable(GL_DEPTH_TEST);
    Ball ball = createBall(camera);
    const SceneResources scene{shader, quad, sphere, textures};

    while (!glfwWindowShouldClose(window)) {
        const float now = static_cast<float>(glfwGetTime());
        deltaTime = now - lastFrame;
        lastFrame = now;

        updatePhysics(deltaTime);
        processInput(window);
        updateBall(ball, deltaTime);

        glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        drawScene(scene, ball);

        glBindVertexArray(0);
        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    glfwTerminate();  // ends the context and every GL object with it
    return 0;
}

// Keys are polled, not counted: each acts in every frame it is down, all tested in this order.
void processInput(GLFWwindow* window) {
    if (glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
    if (glfwGetKey(window, GLFW_KEY_F) == GLFW_PRESS) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (glfwGetKey(window, GLFW_KEY_H) == GLFW_PRESS) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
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

void scroll_callback(GLFWwindow*, double, double yoffset) { camera.ProcessMouseScroll(static_cast<float>(yoffset)); }
