#include "render/mesh_upload.h"

#include <glad/gl.h>

MeshObjects uploadMesh(const void* vertices, std::size_t vertexBytes, std::size_t stride,
                       std::initializer_list<VertexAttribute> attributes, const unsigned int* indices,
                       std::size_t indexCount) {
    MeshObjects mesh;
    glGenVertexArrays(1, &mesh.VertexArray);
    glGenBuffers(1, &mesh.VertexBuffer);
    glGenBuffers(1, &mesh.IndexBuffer);
    glBindVertexArray(mesh.VertexArray);

    glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertexBytes == 0 ? nullptr : vertices,
                 GL_STATIC_DRAW);
    // The vertex array records the index buffer binding.
    const std::size_t indexBytes = indexCount * sizeof(unsigned int);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.IndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indexCount == 0 ? nullptr : indices,
                 GL_STATIC_DRAW);

    for (const VertexAttribute& a : attributes) {
        glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(a.offset));
        glEnableVertexAttribArray(a.location);
    }
    return mesh;
}
