#include "render/sphere_mesh.h"

#include <cstddef>

#include <glad/gl.h>

SphereMesh createSphereMesh(float radius, int sectorCount, int stackCount) {
    SphereMesh mesh;
    generateSphere(radius, sectorCount, stackCount, mesh.Vertices, mesh.Indices);
    glGenVertexArrays(1, &mesh.VertexArray);
    glGenBuffers(1, &mesh.VertexBuffer);
    glGenBuffers(1, &mesh.IndexBuffer);
    glBindVertexArray(mesh.VertexArray);

    glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices.size() * sizeof(SphereVertex)),
                 mesh.Vertices.empty() ? nullptr : mesh.Vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.IndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices.size() * sizeof(unsigned int)),
                 mesh.Indices.empty() ? nullptr : mesh.Indices.data(), GL_STATIC_DRAW);

    const GLsizei stride = sizeof(SphereVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SphereVertex, Position)));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SphereVertex, Normal)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SphereVertex, TexCoord)));
    glEnableVertexAttribArray(2);
    return mesh;
}
