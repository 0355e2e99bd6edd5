# cmake -DIN=shader -DOUT=shader -DSTAGE=vertex|fragment -P webgl2_shader.cmake
# A shader of the program for WebGL 2: the same source, but for its version line. WebGL 2 refuses
# "#version 330 core" and takes GLSL ES 3.00, which is this program's GLSL 3.30 as far as it goes; its
# fragment stage has no default float precision, and only highp matches the vertex stage's (a uniform
# declared in both stages must agree, or the program does not link).
file(READ ${IN} source)
string(FIND "${source}" "\n" lineEnd)
string(SUBSTRING "${source}" 0 ${lineEnd} versionLine)
if(NOT versionLine STREQUAL "#version 330 core")
  message(FATAL_ERROR "${IN}: the first line is \"${versionLine}\", not \"#version 330 core\"")
endif()
string(SUBSTRING "${source}" ${lineEnd} -1 rest)
set(lead "#version 300 es")
if(STAGE STREQUAL "fragment")
  string(APPEND lead "\nprecision highp float;")
endif()
file(WRITE ${OUT} "${lead}${rest}")
