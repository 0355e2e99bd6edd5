#include "render/quad_mesh.h"

#include <glad/gl.h>

// clang-format off
const float QuadVertices[4 * 5] = {
    -0.5f, -0.5f, 0.0f,  0.0f, 0.0f,
     0.5f, -0.5f, 0.0f,  1.0f, 0.0f,
     0.5f,  0.5f, 0.0f,  1.0f, 1.0f,
    -0.5f,  0.5f, 0.0f,  0.0f, 1.0f,
};
// clang-format on
const unsigned int QuadIndices[kQuadIndexCount] = {0, 1, 2, 2, 3, 0};

QuadMesh createQuadMesh() {
    QuadMesh mesh;
    glGenVertexArrays(1, &mesh.VertexArray);
    glGenBuffers(1, &mesh.VertexBuffer);
    glGenBuffers(1, &mesh.IndexBuffer);
    glBindVertexArray(mesh.VertexArray);

    glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(QuadVertices), QuadVertices, GL_STATIC_DRAW);
    // The vertex array records the index buffer binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.IndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(QuadIndices), QuadIndices, GL_STATIC_DRAW);

    const GLsizei stride = 5 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    return mesh;
}
