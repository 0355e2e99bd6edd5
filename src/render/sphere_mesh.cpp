/*
 * Builds the ball's lists on the CPU, uploads them to the GL and returns both together, with the
 * same attribute table and stride describing the vertices to the mesh and to its wire-frame.
 */
#include "render/sphere_mesh.h"

#include <cstddef>

namespace {

// Input, float count and byte offset of each field: offsets 0, 12 and 24.
const std::initializer_list<VertexAttribute> kSphereAttributes = {{0, 3, offsetof(SphereVertex, Position)},
                                                                  {1, 3, offsetof(SphereVertex, Normal)},
                                                                  {2, 2, offsetof(SphereVertex, TexCoord)}};

}  // namespace

MeshObjects uploadSphereVertices(const std::vector<SphereVertex>& vertices, const std::vector<unsigned int>& indices) {
    // Vertices are sized in bytes, indices by count: 36 sectors by 18 stacks give 37 * 19 = 703
    // vertices, 22496 bytes, and 3672 indices.
    return uploadMesh(vertices.data(), vertices.size() * sizeof(SphereVertex), sizeof(SphereVertex),
                      kSphereAttributes, indices.data(), indices.size());
}

SphereMesh createSphereMesh(float radius, int sectorCount, int stackCount) {
    SphereMesh mesh;
    generateSphere(radius, sectorCount, stackCount, mesh.Vertices, mesh.Indices);
    const MeshObjects objects = uploadSphereVertices(mesh.Vertices, mesh.Indices);
    mesh.VertexArray = objects.VertexArray;
    mesh.VertexBuffer = objects.VertexBuffer;
    mesh.IndexBuffer = objects.IndexBuffer;
    mesh.Wire = createWireFrame(mesh.Vertices.data(), mesh.Vertices.size() * sizeof(SphereVertex), sizeof(SphereVertex),
                                kSphereAttributes, mesh.Indices.data(), mesh.Indices.size());
    return mesh;
}
