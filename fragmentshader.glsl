#version 330 core
// One texture lookup per fragment, and no branch: quads show their cell's texture (unit 0: the crate, or
// the face on a face wall) flat; the ball, the only mesh with normals, wears the crate (unit 0 during its
// draw), lit from above. Quads read the normal (0, 0, 0), which leaves them unlit.
in vec2 TexCoord;
in vec3 Normal;

uniform sampler2D texture1;  // the cell's texture; the crate for the ball
uniform sampler2D texture2;  // the face, bound on unit 1 all frame; the walls show it through texture1

out vec4 FragColor;

const vec3 kLight = vec3(0.4082483, 0.8164966, 0.4082483);  // unit, up and towards +x +z

void main() {
    // 1 for a quad (no normal); for the ball, ambient plus diffuse by the interpolated normal.
    float lit = mix(1.0, 0.35 + 0.65 * max(dot(Normal, kLight), 0.0), step(0.25, dot(Normal, Normal)));
    FragColor = vec4(texture(texture1, TexCoord).rgb * lit, 1.0);
}
