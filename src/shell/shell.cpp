#include "shell/shell.h"

#include <utility>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "camera/camera.h"
#include "camera/physics.h"
#include "scene/scene.h"
#include "scene/world_map.h"

float deltaTime = 0.0f;
float lastFrame = 0.0f;

namespace {

// GLFW 3.4's platform hint and two of its values, as its glfw3.h defines them, named here so that a binary
// built against GLFW 3.3's headers (the package made on Debian 12) makes the same choice when it runs on
// GLFW 3.4 (Debian 13). GLFW keeps such values fixed across its 3.x releases.
constexpr int kPlatformHint = 0x00050003;     // GLFW_PLATFORM
constexpr int kPlatformWayland = 0x00060003;  // GLFW_PLATFORM_WAYLAND
constexpr int kPlatformX11 = 0x00060004;      // GLFW_PLATFORM_X11
#ifdef GLFW_PLATFORM
static_assert(kPlatformHint == GLFW_PLATFORM && kPlatformWayland == GLFW_PLATFORM_WAYLAND &&
              kPlatformX11 == GLFW_PLATFORM_X11, "GLFW's platform values");
#endif

// The GLFW the program runs on, not the one it was built against: only 3.4 and later know the hint.
bool glfwHasPlatformHint() {
    int major = 0, minor = 0, revision = 0;
    glfwGetVersion(&major, &minor, &revision);  // callable before glfwInit
    return major > 3 || (major == 3 && minor >= 4);
}

// X11 wherever an X server answers, native Wayland only where none does. On a Wayland desktop the program
// thus runs under Xwayland, as it always does with GLFW 3.3 (Debian builds 3.3 for X11 alone): the
// kept-above hint stays the window manager's to honour, as on any X server, where native Wayland has no such
// request at all. GLFW 3.4's own order, Wayland first, also has libwayland write a line to standard error in
// a session without XDG_RUNTIME_DIR before it falls back to X11. GLFW's Wayland start-up crashes under a
// compositor that offers no seat (weston's headless backend); where an X server answers it is never reached.
void initGlfw() {
    if (glfwHasPlatformHint()) {
        glfwInitHint(kPlatformHint, kPlatformX11);
        if (glfwInit() == GLFW_TRUE) return;
        // A failed glfwInit leaves GLFW terminated, so it may be brought up again on the other platform.
        glfwInitHint(kPlatformHint, kPlatformWayland);
    }
    glfwInit();  // a failure here shows as a failed window below
}

}  // namespace

GLFWwindow* createWindow() {
    initGlfw();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);

    GLFWwindow* window = glfwCreateWindow(kWindowWidth, kWindowHeight, "testing open gl", nullptr, nullptr);
    if (window == nullptr) return nullptr;
    glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPosCallback(window, mouse_callback);
    glfwSetScrollCallback(window, scroll_callback);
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
    return Resources{shader, quad, std::move(sphere), textures, createBall(camera)};
}

void runFrame(GLFWwindow* window, Resources& resources) {
    const float now = static_cast<float>(glfwGetTime());
    deltaTime = now - lastFrame;
    lastFrame = now;

    updatePhysics(deltaTime);
    processInput(window);
    updateBall(resources.ball, deltaTime);

    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    drawScene({resources.shader, resources.quad, resources.sphere, resources.textures}, resources.ball, camera,
              worldMap);

    glBindVertexArray(0);
    glfwSwapBuffers(window);
    glfwPollEvents();
}
