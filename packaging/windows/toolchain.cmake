# Cross-building for Windows x86_64 with Debian's MinGW-w64 (the posix thread model, which libstdc++'s
# threads and googletest need). Programs the build runs (glad, the host's tools) come from the host;
# libraries, headers and CMake packages only from the MinGW root and the stage, MAZEWALK_WINDOWS_STAGE: the
# prefix script/windows installs GLFW into and copies glm's and stb's headers to. The host's /usr/include
# holds glibc's headers, which must never be seen here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MAZEWALK_WINDOWS_STAGE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${MAZEWALK_WINDOWS_STAGE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
