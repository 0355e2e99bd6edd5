# The page around the program (script/web): the program as mazewalk.js and mazewalk.wasm, the page that
# starts it, the four files it reads (its shaders made for WebGL 2), and the licences of what it is made of.
# The page fetches the four files itself before the program starts, so a missing or broken one on the site
# reaches the program as a missing or broken file, as on the desktop.
set(MAZEWALK_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page and its files are put")
set_target_properties(mazewalk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MAZEWALK_SITE_DIR})
target_link_options(mazewalk PRIVATE
  # main's return (no WebGL 2) and the walk's end (ESC) flush what the program printed and tell the page.
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  # The stack the desktop's threads have room to spare in: the shader reader alone keeps a 64 KiB buffer
  # there. Emscripten 3.1.69's default stack is 64 KiB in all, and overflowing it silently overwrites the
  # data below it (the C++ streams: the next std::cout traps); 3.1.6's default, 5 MiB, on both. The setting
  # was renamed in 3.1.27.
  $<IF:$<VERSION_LESS:${EMSCRIPTEN_VERSION},3.1.27>,-sTOTAL_STACK=5242880,-sSTACK_SIZE=5242880>
  -sENVIRONMENT=web
  # The page writes the fetched files into the program's file system before main runs.
  -sEXPORTED_RUNTIME_METHODS=FS
  # The page's input listeners (shell_web.cpp calls them).
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/input.js")
set_property(TARGET mazewalk APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/input.js)

set(site_files)
function(mazewalk_site_copy from to)
  add_custom_command(OUTPUT ${MAZEWALK_SITE_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${MAZEWALK_SITE_DIR}/${to}
    DEPENDS ${from} VERBATIM)
  set(site_files ${site_files} ${MAZEWALK_SITE_DIR}/${to} PARENT_SCOPE)
endfunction()

foreach(stage_file IN ITEMS "vertex vertexshader.vs" "fragment fragmentshader.glsl")
  separate_arguments(stage_file)
  list(GET stage_file 0 stage)
  list(GET stage_file 1 file)
  add_custom_command(OUTPUT ${MAZEWALK_SITE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${file} -DOUT=${MAZEWALK_SITE_DIR}/${file} -DSTAGE=${stage}
            -P ${PROJECT_SOURCE_DIR}/web/webgl2_shader.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${file} ${PROJECT_SOURCE_DIR}/web/webgl2_shader.cmake VERBATIM)
  list(APPEND site_files ${MAZEWALK_SITE_DIR}/${file})
endforeach()

mazewalk_site_copy(${PROJECT_SOURCE_DIR}/web/index.html index.html)
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/web/page.js page.js)
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/web/page.css page.css)
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/web/play.js play.js)
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/web/play.css play.css)
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/container.jpg container.jpg)
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/awesomeface.png awesomeface.png)
# The licences: what the page holds and under which (web/notices.txt, which the page links to), the
# program's own, and those of what the build puts into it, as the Debian packages it was built from give
# them: emscripten's (its runtime, its GLFW and its system libraries: musl, libc++, libc++abi, compiler-rt,
# dlmalloc), stb_image's, glm's and the glad generator's; and the texts the generated loader's licences
# name (base-files, on every Debian system).
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/web/notices.txt licenses/notices.txt)
mazewalk_site_copy(${PROJECT_SOURCE_DIR}/LICENSE licenses/mazewalk.txt)
foreach(package IN ITEMS emscripten libstb-dev libglm-dev python3-glad)
  mazewalk_site_copy(/usr/share/doc/${package}/copyright licenses/${package}.txt)
endforeach()
foreach(text IN ITEMS Apache-2.0 CC0-1.0)
  mazewalk_site_copy(/usr/share/common-licenses/${text} licenses/${text}.txt)
endforeach()
add_custom_target(site ALL DEPENDS ${site_files})

# The benchmark's page (script/bench --web): the same program with bench_page.cpp's entry, built only when
# asked for, beside the site rather than in it.
add_executable(mazewalk_bench_page EXCLUDE_FROM_ALL src/main.cpp web/bench_page.cpp)
target_include_directories(mazewalk_bench_page PRIVATE bench)
target_link_libraries(mazewalk_bench_page PRIVATE mazewalk_gl)
get_target_property(mazewalk_page_options mazewalk LINK_OPTIONS)
target_link_options(mazewalk_bench_page PRIVATE ${mazewalk_page_options} -sEXPORTED_RUNTIME_METHODS=FS,ccall)
set_target_properties(mazewalk_bench_page PROPERTIES OUTPUT_NAME mazewalk-bench
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-page)
mazewalk_warnings(mazewalk_bench_page)
