#version 330 core
// One texture lookup per fragment. Quads show their cell's texture (unit 0: the crate, or the face on a
// face wall) flat. The ball, the only mesh with normals, wears the face (unit 1), lit from above.
in vec2 TexCoord;
in vec3 Normal;

uniform sampler2D texture1;  // the cell's texture
uniform sampler2D texture2;  // always the face

out vec4 FragColor;

const vec3 kLight = vec3(0.4082483, 0.8164966, 0.4082483);  // unit, up and towards +x +z

void main() {
    if (dot(Normal, Normal) < 0.25) {
        FragColor = vec4(texture(texture1, TexCoord).rgb, 1.0);
    } else {
        float lambert = max(dot(normalize(Normal), kLight), 0.0);
        FragColor = vec4(texture(texture2, TexCoord).rgb * (0.35 + 0.65 * lambert), 1.0);
    }
}
