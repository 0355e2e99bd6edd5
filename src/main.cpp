#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "shell/options.h"
#include "shell/play.h"
#include "shell/shell.h"
#include "shell/shell_platform.h"

// A usage error or a bad maze: one line on standard error, no window.
constexpr int kUsageStatus = 2;

int main(int argc, char** argv) {
    prepareStandardStreams();
    std::string error;
    const std::optional<PlayOptions> options = parseCommandLine(argc, argv, error);
    if (!options) {
        std::fputs(usageErrorLine(error).c_str(), stderr);
        return kUsageStatus;
    }
    if (options->help || options->version) {
        std::fputs((options->help ? usageText() : versionText()).c_str(), stdout);
        return 0;
    }
    // The maze is read or made, and the camera put at its start, before the window opens.
    std::optional<PlayState> play = preparePlay(*options, error);
    if (!play) {
        std::fprintf(stderr, "mazewalk: %s\n", error.c_str());
        return kUsageStatus;
    }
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
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    Resources resources = startUp();
    resources.play = std::move(*play);
    startPlay(resources.play);
    return walk(window, resources);
}
