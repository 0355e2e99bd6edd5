#version 330 core
// Every mesh feeds position (0) and texture coordinate (2); only the ball feeds a normal (1). Quads leave
// input 1 disabled and read (0, 0, 0) there, which the fragment stage takes to mean "no shading".
layout (location = 0) in vec3 aPosition;
layout (location = 1) in vec3 aNormal;
layout (location = 2) in vec2 aTexCoord;

uniform mat4 mvp;  // model to clip space

out vec2 TexCoord;
out vec3 Normal;

void main() {
    gl_Position = mvp * vec4(aPosition, 1.0);
    TexCoord = aTexCoord;
    Normal = aNormal;
}
