#include "render/sphere_mesh.h"

#include <cstddef>

MeshObjects uploadSphereVertices(const std::vector<SphereVertex>& vertices, const std::vector<unsigned int>& indices) {
    return uploadMesh(vertices.data(), vertices.size() * sizeof(SphereVertex), sizeof(SphereVertex),
                      {{0, 3, offsetof(SphereVertex, Position)},
                       {1, 3, offsetof(SphereVertex, Normal)},
                       {2, 2, offsetof(SphereVertex, TexCoord)}},
                      indices.data(), indices.size());
}

SphereMesh createSphereMesh(float radius, int sectorCount, int stackCount) {
    SphereMesh mesh;
    generateSphere(radius, sectorCount, stackCount, mesh.Vertices, mesh.Indices);
    const MeshObjects objects = uploadSphereVertices(mesh.Vertices, mesh.Indices);
    mesh.VertexArray = objects.VertexArray;
    mesh.VertexBuffer = objects.VertexBuffer;
    mesh.IndexBuffer = objects.IndexBuffer;
    return mesh;
}
