#error "the pure core is plain C++ over glm: the GL layer's differences (render/gl_platform.h) are not its own"
