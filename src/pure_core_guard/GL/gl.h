#error "the pure core is plain C++ over glm: no GL or GLFW here"
