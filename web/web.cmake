# The page's libraries, for the root CMakeLists.txt under emcmake: emscripten brings its own GLFW port and
# WebGL, which find_package cannot see, and Debian's glm and stb are headers in /usr/include, which neither
# find_package nor (with emscripten 3.1.69) pkg-config finds for a build aimed at emscripten's system. Each is an interface
# target under the name the desktop build's finders give, so the rest of the build names the same ones.

# Emscripten's GLFW 3 (its headers are in its own system folder).
add_library(glfw INTERFACE IMPORTED)
target_link_options(glfw INTERFACE -sUSE_GLFW=3)

# WebGL 2 alone: the shaders are GLSL ES 3.00, which WebGL 1 cannot compile.
add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# Searched after emscripten's own headers, so that its C library's are the ones found: -I/usr/include would
# put the machine's C library first, and the build breaks.
find_path(MAZEWALK_GLM_DIR glm/glm.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(glm::glm INTERFACE IMPORTED)
target_compile_options(glm::glm INTERFACE "SHELL:-idirafter ${MAZEWALK_GLM_DIR}")

# stb_image: on the desktop it comes compiled in Debian's libstb (stb.pc); the page has no such library and
# compiles the implementation in from the same header.
find_path(MAZEWALK_STB_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(stb_image STATIC ${PROJECT_SOURCE_DIR}/web/stb_image.c)
target_compile_options(stb_image PUBLIC "SHELL:-idirafter ${MAZEWALK_STB_DIR}")
add_library(PkgConfig::STB ALIAS stb_image)
