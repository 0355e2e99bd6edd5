// The browser, through emscripten's GLFW: the window is the page's canvas, and the page's own event loop
// runs the frames.

#include "shell/shell_platform.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/platform.h"
#include "scene/trace.h"
#include "shell/shell.h"

// A canvas in a page is neither kept above other windows nor focused when shown: emscripten's GLFW takes
// GLFW_FLOATING and does nothing with it, and 3.1.6's headers have no GLFW_FOCUS_ON_SHOW at all.
void hintWindowShowing() { glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE); }

// The page's input, read from the page's own events rather than through emscripten's GLFW: its GLFW reads a
// key by the letter it types (keyCode), turns the camera with the free pointer's canvas position as well as
// with locked motion, asks for the pointer lock before any click, and hands the wheel on in units that
// change between emscripten versions. web/input.js's listeners call the functions below, which feed the
// callbacks the desktop's GLFW calls, alike on every emscripten version and in every engine.
namespace {

GLFWwindow* inputWindow = nullptr;
bool keysDown[GLFW_KEY_LAST + 1] = {};
// The walk's own cursor: the sum of the motion while the pointer is the walk's, in CSS pixels (the canvas is
// 800x600 of them, so one is a window pixel, whatever its backing store). Motion while the pointer is free
// adds nothing.
double cursorX = 0.0;
double cursorY = 0.0;

// One wheel event's zoom, in notches (degrees), positive away from the user. A wheel with notches is told
// from a smooth scroll (a touchpad's, a free-spinning wheel's) by the legacy wheelDeltaY: Chromium, Firefox
// and WebKit all give a notch as exactly 120 there (Windows' WHEEL_DELTA), and a run of notches the browser
// merged into one event as a multiple of it, while deltaY for the same notch differs with the engine and its
// settings (120 px, 114 px or 3 to 6 lines, 81 px) and cannot be counted in notches. Anything else is a
// smooth scroll, which zooms in proportion to the distance, a degree for 100 px (between the engines' 81 and
// 120 px a notch scrolls a page), lines taken 3 a notch. A smooth event that happened to come as a multiple
// of 120 zooms whole degrees: a step, not a runaway.
double wheelDegrees(double deltaY, int deltaMode, double wheelDeltaY) {
    constexpr double kLegacyPerNotch = 120.0;   // wheelDeltaY units
    constexpr double kPixelsPerDegree = 100.0;  // DOM_DELTA_PIXEL
    constexpr double kLinesPerDegree = 3.0;     // DOM_DELTA_LINE
    if (wheelDeltaY != 0.0 && std::fmod(wheelDeltaY, kLegacyPerNotch) == 0.0) return wheelDeltaY / kLegacyPerNotch;
    if (deltaMode == 0) return -deltaY / kPixelsPerDegree;
    if (deltaMode == 1) return -deltaY / kLinesPerDegree;
    return -deltaY;  // DOM_DELTA_PAGE: a degree a page
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void mazewalkKeyChanged(int key, int down) {
    if (key >= 0 && key <= GLFW_KEY_LAST) keysDown[key] = down != 0;
}

// No key-up will come for the keys held (the page lost the focus, was hidden, or let the walk's pointer go,
// which Chromium does on ESC without a key-up for a key held across it): all are up, as GLFW releases
// them on the desktop when the window loses the focus.
EMSCRIPTEN_KEEPALIVE void mazewalkKeysReleased() {
    for (bool& down : keysDown) down = false;
}

// The pointer has become the walk's: its first motion only primes, as the desktop's first cursor event does,
// so the view goes on from where it is.
EMSCRIPTEN_KEEPALIVE void mazewalkPointerTaken() { firstMouse = true; }

EMSCRIPTEN_KEEPALIVE void mazewalkPointerMoved(double dx, double dy) {
    cursorX += dx;
    cursorY += dy;
    mouse_callback(inputWindow, cursorX, cursorY);
}

// The canvas's backing store was sized anew (the screen's pixel ratio changed): the viewport follows it, as
// the desktop's does a framebuffer resized.
EMSCRIPTEN_KEEPALIVE void mazewalkCanvasResized(int width, int height) {
    framebuffer_size_callback(inputWindow, width, height);
}

EMSCRIPTEN_KEEPALIVE void mazewalkWheelTurned(double deltaY, int deltaMode, double wheelDeltaY) {
    scroll_callback(inputWindow, 0.0, wheelDegrees(deltaY, deltaMode, wheelDeltaY));
}

}  // extern "C"

// Provided by web/input.js (a JavaScript library linked into the program): the page's listeners, added and
// taken off again.
extern "C" void mazewalkListen();
extern "C" void mazewalkStopListening();
extern "C" void mazewalkKeepCanvasFitted();

void createInput(GLFWwindow* window) {
    inputWindow = window;
    mazewalkListen();
}

// The canvas's backing store, which web/input.js keeps at the screen's own pixels (800x600 CSS pixels times
// devicePixelRatio); emscripten's GLFW would give the window's 800x600.
void fitViewport(GLFWwindow*) {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    glViewport(0, 0, width, height);
}

bool isKeyDown(GLFWwindow*, int key) { return key >= 0 && key <= GLFW_KEY_LAST && keysDown[key]; }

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
        mazewalkStopListening();
        glfwTerminate();
        std::exit(standardTrace().failed ? 1 : 0);
    }
    mazewalkKeepCanvasFitted();
    runFrame(walk.window, walk.resources);
}

}  // namespace

// A loop of the program's own would never give the browser a turn: no frame would be shown and no key seen.
// The browser calls frame once an animation frame instead (a fps of 0), and main is left at once, its
// stack unwound: what the frames work with is moved to the heap, to live as long as the page.
int walk(GLFWwindow* window, Resources& resources) {
    deferEndingRequests();
    Walk* held = new Walk{window, std::move(resources)};
    // A maze's drawing points at the maze it was made for (play.h), which has moved with the rest: it is
    // made again for the maze's place on the heap (no frame has drawn, so it holds no chunk yet).
    PlayState& play = held->resources.play;
    if (play.ownMaze) play.world = createVisibleWorld(play.maze);
    emscripten_set_main_loop_arg(frame, held, 0, true);
    return 0;  // not reached: the page's loop has taken over
}
