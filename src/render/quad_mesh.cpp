#include "render/quad_mesh.h"

#include "render/mesh_upload.h"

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
    const std::size_t stride = 5 * sizeof(float);
    const std::initializer_list<VertexAttribute> attributes = {{0, 3, 0}, {2, 2, 3 * sizeof(float)}};
    const MeshObjects objects =
        uploadMesh(QuadVertices, sizeof(QuadVertices), stride, attributes, QuadIndices, kQuadIndexCount);
    QuadMesh mesh;
    mesh.VertexArray = objects.VertexArray;
    mesh.VertexBuffer = objects.VertexBuffer;
    mesh.IndexBuffer = objects.IndexBuffer;
    mesh.Wire = createWireFrame(QuadVertices, sizeof(QuadVertices), stride, attributes, QuadIndices, kQuadIndexCount);
    return mesh;
}
