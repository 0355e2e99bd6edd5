// GLFW on Linux, where one GLFW library may hold more than one platform (X11 and Wayland from 3.4 on).

#include "shell/glfw_start.h"

#include <GLFW/glfw3.h>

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

}  // namespace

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
