#include "shell/shell.h"

#include <utility>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "camera/camera.h"
#include "camera/physics.h"
#include "shell/glfw_start.h"
#include "shell/shell_platform.h"

float deltaTime = 0.0f;
float lastFrame = 0.0f;

GLFWwindow* createWindow() {
    initGlfw();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    hintWindowShowing();

    GLFWwindow* window = glfwCreateWindow(kWindowWidth, kWindowHeight, "testing open gl", nullptr, nullptr);
    if (window == nullptr) return nullptr;
    glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);
    createInput(window);
    glfwMakeContextCurrent(window);
    return window;
}

Resources startUp(const AssetPaths& assets) {
    Shader shader(assets.vertexShader, assets.fragmentShader);
    const QuadMesh quad = createQuadMesh();
    SphereMesh sphere = createSphereMesh(kBallRadius);
    const Textures textures = loadTextures(assets.container, assets.face);
    shader.use();
    shader.setInt("texture1", 0);
    shader.setInt("texture2", 1);
    glEnable(GL_DEPTH_TEST);
    return Resources{shader, quad, std::move(sphere), textures, createBall(camera), PlayState{}};
}

void runFrame(GLFWwindow* window, Resources& resources) {
    const float now = static_cast<float>(glfwGetTime());
    deltaTime = now - lastFrame;
    lastFrame = now;

    updatePhysics(deltaTime);
    updateCeiling(resources.play);
    const glm::vec3 before = camera.Position;
    processInput(window);
    updateSolidWalk(resources.play, before);
    updatePlay(resources.play, window);
    updateBall(resources.ball, deltaTime);

    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    drawFrameScene(resources);
    drawPlayMap(resources);

    glBindVertexArray(0);
    glfwSwapBuffers(window);
    glfwPollEvents();
}
