#pragma once

// GLFW brought up on the platform the program's windows are to live on. A failure is not reported here: it
// shows as the window that cannot then be made. Each platform's GLFW has a file of its own for this.
void initGlfw();
