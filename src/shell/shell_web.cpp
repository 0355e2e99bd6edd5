// The browser, through emscripten's GLFW: the window is the page's canvas, and the page's own event loop
// runs the frames.

#include "shell/shell_platform.h"

#include <cstdlib>
#include <utility>

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/version.h>

#include "platform/platform.h"
#include "scene/trace.h"
#include "shell/shell.h"

// A canvas in a page is neither kept above other windows nor focused when shown: emscripten's GLFW takes
// GLFW_FLOATING and does nothing with it, and 3.1.6's headers have no GLFW_FOCUS_ON_SHOW at all.
void hintWindowShowing() { glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE); }

namespace {

struct Walk {
    GLFWwindow* window;
    Resources resources;
};

// One animation frame of the page. The close flag (ESC) is seen at the start of a frame, as on the desktop;
// the walk then ends as the desktop program does, with GLFW terminated and the exit status, which the page
// is told (its onExit) and shows.
void frame(void* held) {
    Walk& walk = *static_cast<Walk*>(held);
    if (glfwWindowShouldClose(walk.window) || endingRequest() != 0) {
        emscripten_cancel_main_loop();
        glfwTerminate();
        std::exit(standardTrace().failed ? 1 : 0);
    }
    runFrame(walk.window, walk.resources);
}

}  // namespace

// A loop of the program's own would never give the browser a turn: no frame would be shown and no key seen.
// The browser calls frame once an animation frame instead (a fps of 0), and main is left at once, its
// stack unwound: what the frames work with is moved to the heap, to live as long as the page.
int walk(GLFWwindow* window, Resources& resources) {
    deferEndingRequests();
    Walk* held = new Walk{window, std::move(resources)};
    emscripten_set_main_loop_arg(frame, held, 0, true);
    return 0;  // not reached: the page's loop has taken over
}

// Emscripten's GLFW before 3.1.8 hands the scroll callback the browser's wheel delta itself: -100 for a notch
// away from the user in pixels (the sign flipped, 100 times the desktop's: one notch would pin the zoom at a
// limit), or lines in a browser that counts lines (3 a notch). From 3.1.8 on it gives notches, +1 away from
// the user as the desktop's GLFW does, any movement at least one: that is what is made of the delta here.
double wheelNotches(double yoffset) {
#if __EMSCRIPTEN_major__ < 3 || (__EMSCRIPTEN_major__ == 3 && __EMSCRIPTEN_minor__ < 1) || \
    (__EMSCRIPTEN_major__ == 3 && __EMSCRIPTEN_minor__ == 1 && __EMSCRIPTEN_tiny__ < 8)
    constexpr double kPixelsPerNotch = 100.0;  // a browser's wheel notch, in DOM_DELTA_PIXEL
    const double notches = -yoffset / kPixelsPerNotch;
    if (notches > 0.0 && notches < 1.0) return 1.0;
    if (notches < 0.0 && notches > -1.0) return -1.0;
    return notches;
#else
    return yoffset;
#endif
}
