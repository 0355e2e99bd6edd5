#pragma once

// What the shell does differently where the program's window is a desktop window and where it is a canvas
// in a web page. One source file per kind implements this: shell_desktop.cpp (Linux, and any GLFW with
// desktop windows), shell_web.cpp (the browser, through emscripten's GLFW).

struct GLFWwindow;
struct Resources;

// The hints for how the window shows, given after the context's hints and before it is created.
void hintWindowShowing();

// The frame loop: runFrame until the window's close flag (ESC) or a request to end from outside is seen at
// the start of a frame, then GLFW terminated. Returns main's exit status: 0, or 1 when the trace stopped
// short; an ending request ends the process its own way (endFor). On the web it never returns: the browser
// runs the frames, and the end is std::exit with that status.
int walk(GLFWwindow* window, Resources& resources);

// The window's input made ready, after the window's other callbacks: the mouse turns the camera only while it
// is the walk's (the cursor captured), and the wheel zooms one degree a notch, positive away from the user.
void createInput(GLFWwindow* window);

// The GL viewport set to the whole of the window's drawing buffer, once at start-up (the GL entry points
// loaded): the framebuffer's size in pixels, which is the window's 800x600 on X11 and twice that each way on
// a screen at a scale of 2 (Wayland, a Mac), and on the page the canvas's backing store, kept at the
// screen's own pixels.
void fitViewport(GLFWwindow* window);

// Whether the key (a GLFW_KEY_ token: the key at that position on a US keyboard) is held down now.
bool isKeyDown(GLFWwindow* window, int key);
