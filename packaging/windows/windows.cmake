# The Windows zip and installer, made from the cross-built program (script/windows).
#
# A console program (MinGW's default subsystem): a double-click opens a console window beside the walk, with
# the trace scrolling in it. The trace on standard output is what the program is for; as a console program
# it reaches a console, a file (mazewalk.exe > trace.txt), or a pipe the same way from every shell, its
# start-up reports are seen, and Ctrl+C in that console ends the walk as the close button does. A windowed
# program would have no standard output when started from cmd or a double-click: its trace and reports would
# be lost unless redirected, and the console could not stop it.

set(MAZEWALK_GLFW_LICENSE "" CACHE FILEPATH "GLFW's licence, from the source the static GLFW was built from")
if(NOT EXISTS "${MAZEWALK_GLFW_LICENSE}")
  message(FATAL_ERROR "MAZEWALK_GLFW_LICENSE must name GLFW's licence file (script/windows sets it)")
endif()

# mazewalk.exe's resources, compiled by MinGW's windres: the project's icon, made at build time from the face
# image as the Linux build makes its icons (tools/make_icon.cpp, built here for the build machine) and packed
# into an .ico of PNG images; the version information; the application manifest. Nothing generated is
# committed.
enable_language(RC)
find_program(MAZEWALK_HOST_CXX NAMES g++ c++ REQUIRED)  # the build machine's own compiler, not MinGW's
find_program(MAZEWALK_PYTHON3 python3 REQUIRED)
set(host_make_icon ${CMAKE_BINARY_DIR}/host/make_icon)
add_custom_command(OUTPUT ${host_make_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${MAZEWALK_HOST_CXX} -std=c++17 -O2 -I/usr/include/stb ${PROJECT_SOURCE_DIR}/tools/make_icon.cpp -lstb
          -o ${host_make_icon}
  DEPENDS tools/make_icon.cpp VERBATIM)
set(MAZEWALK_WINDOWS_ICON_PNGS)
foreach(size 256 48 32 16)  # pixels: Explorer's large icons, its lists, the taskbar, the title bar
  set(png ${CMAKE_BINARY_DIR}/icons/mazewalk-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${host_make_icon} ${PROJECT_SOURCE_DIR}/awesomeface.png ${png} ${size}
    DEPENDS ${host_make_icon} ${PROJECT_SOURCE_DIR}/awesomeface.png VERBATIM)
  list(APPEND MAZEWALK_WINDOWS_ICON_PNGS ${png})
endforeach()
set(MAZEWALK_WINDOWS_ICO ${CMAKE_BINARY_DIR}/icons/mazewalk.ico)
add_custom_command(OUTPUT ${MAZEWALK_WINDOWS_ICO}
  COMMAND ${MAZEWALK_PYTHON3} ${PROJECT_SOURCE_DIR}/packaging/windows/make_ico.py ${MAZEWALK_WINDOWS_ICO}
          ${MAZEWALK_WINDOWS_ICON_PNGS}
  DEPENDS ${MAZEWALK_WINDOWS_ICON_PNGS} packaging/windows/make_ico.py VERBATIM)
set(MAZEWALK_WINDOWS_MANIFEST ${CMAKE_BINARY_DIR}/resources/mazewalk.manifest)
configure_file(packaging/windows/mazewalk.manifest ${MAZEWALK_WINDOWS_MANIFEST} @ONLY)
configure_file(packaging/windows/mazewalk.rc.in ${CMAKE_BINARY_DIR}/resources/mazewalk.rc @ONLY)
target_sources(mazewalk PRIVATE ${CMAKE_BINARY_DIR}/resources/mazewalk.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/resources/mazewalk.rc PROPERTIES
  OBJECT_DEPENDS "${MAZEWALK_WINDOWS_ICO};${MAZEWALK_WINDOWS_MANIFEST}")

set(MAZEWALK_WINDOWS_NAME mazewalk-${PROJECT_VERSION}-win64)
set(MAZEWALK_WINDOWS_DIR ${CMAKE_BINARY_DIR}/package/${MAZEWALK_WINDOWS_NAME})

# Text for Windows users, with Windows' line ends (CRLF): the readme, the program's licence, and the
# notices of what the .exe holds statically. Debian's copyright files are those packages' own record of
# their licences: MinGW-w64's covers its C runtime start-up code and winpthreads (ZPL 2.1 and expat, whose
# notices must go with a binary), GCC's covers libstdc++, libgcc and libssp (GPL 3 with the runtime library
# exception, which asks for no notice; given so that the licences of all the .exe holds are at hand), glm's
# (MIT) and stb's (MIT or public domain) cover the headers compiled in. GLFW's is its own source's (zlib).
# glad's generated loader is the user's under CC0 or the WTFPL, over what it takes from Khronos' registry
# under Apache 2.0, whose text must go with a binary: python3-glad's copyright file and the two licences'
# texts (as the web site carries them).
set(MAZEWALK_WINDOWS_TEXTS
  "${PROJECT_SOURCE_DIR}/LICENSE|LICENSE.txt"
  "${MAZEWALK_GLFW_LICENSE}|licenses/GLFW.txt"
  "/usr/share/doc/mingw-w64-x86-64-dev/copyright|licenses/mingw-w64.txt"
  "/usr/share/doc/gcc-mingw-w64-base/copyright|licenses/gcc-runtime.txt"
  "/usr/share/doc/libglm-dev/copyright|licenses/glm.txt"
  "/usr/share/doc/libstb-dev/copyright|licenses/stb.txt"
  "/usr/share/doc/python3-glad/copyright|licenses/glad.txt"
  "/usr/share/common-licenses/Apache-2.0|licenses/Apache-2.0.txt"
  "/usr/share/common-licenses/CC0-1.0|licenses/CC0-1.0.txt")
set(MAZEWALK_WINDOWS_TEXT_FILES)
foreach(entry IN LISTS MAZEWALK_WINDOWS_TEXTS)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 from)
  list(GET entry 1 to)
  if(NOT EXISTS "${from}")
    message(FATAL_ERROR "No ${from} for the Windows package's ${to}")
  endif()
  file(READ "${from}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${CMAKE_BINARY_DIR}/texts/${to}" "${text}")
  list(APPEND MAZEWALK_WINDOWS_TEXT_FILES "${CMAKE_BINARY_DIR}/texts/${to}")
endforeach()
configure_file(packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/texts/README.txt @ONLY NEWLINE_STYLE CRLF)
list(APPEND MAZEWALK_WINDOWS_TEXT_FILES ${CMAKE_BINARY_DIR}/texts/README.txt)

# The zip: one folder of the release's name, the four files in it and the program one folder below, so
# that it finds them as "../" when started in its own folder (as a double-click starts it).
set(MAZEWALK_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${MAZEWALK_WINDOWS_NAME}.zip)
set(MAZEWALK_ASSETS vertexshader.vs fragmentshader.glsl container.jpg awesomeface.png)
set(copy_assets)
foreach(asset IN LISTS MAZEWALK_ASSETS)
  list(APPEND copy_assets COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${asset} ${MAZEWALK_WINDOWS_DIR}/)
endforeach()
add_custom_command(OUTPUT ${MAZEWALK_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MAZEWALK_WINDOWS_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MAZEWALK_WINDOWS_DIR}/bin ${MAZEWALK_WINDOWS_DIR}/licenses
  COMMAND ${CMAKE_STRIP} -o ${MAZEWALK_WINDOWS_DIR}/bin/mazewalk.exe $<TARGET_FILE:mazewalk>
  ${copy_assets}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/texts ${MAZEWALK_WINDOWS_DIR}
  # Packed in sorted order with fixed times (SOURCE_DATE_EPOCH's, as UTC) and modes: the same bytes from the
  # same files in any folder, umask and time zone (pack_zip.py).
  COMMAND ${MAZEWALK_PYTHON3} ${PROJECT_SOURCE_DIR}/packaging/windows/pack_zip.py ${MAZEWALK_WINDOWS_DIR}
          ${MAZEWALK_WINDOWS_ZIP}
  DEPENDS mazewalk ${MAZEWALK_WINDOWS_TEXT_FILES}  # a text added or changed packs the zip again
          packaging/windows/pack_zip.py
  COMMENT "Packing ${MAZEWALK_WINDOWS_NAME}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${MAZEWALK_WINDOWS_ZIP})

# The installer beside it (NSIS, where makensis is found): the same folder under Program Files, a Start
# menu shortcut that starts the program in its own folder, and an uninstaller.
find_program(MAKENSIS_EXECUTABLE makensis)
if(MAKENSIS_EXECUTABLE)
  set(MAZEWALK_WINDOWS_INSTALLER ${CMAKE_BINARY_DIR}/${MAZEWALK_WINDOWS_NAME}-setup.exe)
  # The list of what it installs (and its uninstaller removes), from the zip's folder.
  set(installer_files ${CMAKE_BINARY_DIR}/installer-files.nsh)
  add_custom_command(OUTPUT ${MAZEWALK_WINDOWS_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${MAZEWALK_WINDOWS_DIR} -DOUT=${installer_files}
            -P ${PROJECT_SOURCE_DIR}/packaging/windows/installer_files.cmake
    COMMAND ${MAKENSIS_EXECUTABLE} -V2 -DVERSION=${PROJECT_VERSION} -DSOURCE=${MAZEWALK_WINDOWS_DIR}
            -DFILES=${installer_files} -DOUTFILE=${MAZEWALK_WINDOWS_INSTALLER}
            ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi
    DEPENDS ${MAZEWALK_WINDOWS_ZIP} packaging/windows/installer.nsi packaging/windows/installer_files.cmake
    COMMENT "Making ${MAZEWALK_WINDOWS_NAME}-setup.exe"
    VERBATIM)
  add_custom_target(windows_installer ALL DEPENDS ${MAZEWALK_WINDOWS_INSTALLER})
  add_dependencies(windows_installer windows_zip)  # the zip's folder made once, before the installer reads it
endif()
