#pragma once

#include "render/quad_mesh.h"
#include "render/shader.h"
#include "render/sphere_mesh.h"
#include "render/textures.h"
#include "scene/ball.h"
#include "shell/play.h"

struct GLFWwindow;

// Seconds between this frame's time stamp and the previous one's; the first frame's covers all of start-up.
extern float deltaTime;
// Seconds on the GLFW timer at the start of the previous frame, single precision like every stamp.
extern float lastFrame;
// Cursor position of the previous cursor event, GLFW screen coordinates; primed by the first event.
extern float lastX;
extern float lastY;
extern bool firstMouse;

constexpr int kWindowWidth = 800;   // pixels
constexpr int kWindowHeight = 600;  // pixels

// The four files the program reads, relative to its working directory.
struct AssetPaths {
    const char* vertexShader = "../vertexshader.vs";
    const char* fragmentShader = "../fragmentshader.glsl";
    const char* container = "../container.jpg";
    const char* face = "../awesomeface.png";
};

// What start-up builds and every frame works with; main holds it until it returns.
struct Resources {
    Shader shader;
    QuadMesh quad;
    SphereMesh sphere;
    Textures textures;
    Ball ball;
    PlayState play;  // the play options' state; inert for the plain walk
};

// GLFW brought up (on X11 where an X server answers, else on Wayland where GLFW has it), the 800x600
// "testing open gl" window with its GL 3.3 core context made current, the input callbacks installed and the
// cursor captured; null when no such window could be made. The GL entry points are not loaded yet.
GLFWwindow* createWindow();

// The shader program, the quad and sphere meshes, both textures, the samplers on units 0 and 1, depth
// testing, and the ball over the camera. Failures are reported and start-up goes on. Needs a current context
// with the GL entry points loaded.
Resources startUp(const AssetPaths& assets = {});

// One frame, in order: timing, the eye's vertical motion (and the ceiling), the keys (and the walls), the
// exit and the map key, the ball and its trace, the clear, the scene, the map, then swap and poll (the
// callbacks run there). The play steps do nothing without a play option.
void runFrame(GLFWwindow* window, Resources& resources);

// Keys are polled, not counted: each acts in every frame it is down.
void processInput(GLFWwindow* window);
void framebuffer_size_callback(GLFWwindow* window, int width, int height);
void mouse_callback(GLFWwindow* window, double xpos, double ypos);
void scroll_callback(GLFWwindow* window, double xoffset, double yoffset);
