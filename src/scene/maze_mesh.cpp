/*
 * Bakes the quads of the maze walk into one vertex list, with the indices grouped by texture so
 * that each texture's triangles form one unbroken range.
 */
#include "scene/maze_mesh.h"

#include "scene/world_pass.h"

MazeMesh buildMazeMesh(const int (&map)[kMapSize][kMapSize], const float (&quadVertices)[4 * 5],
                       const unsigned int (&quadIndices)[6]) {
    MazeMesh mesh;
    std::vector<unsigned int> face;
    CellTexture texture = CellTexture::Container;
    walkWorld(
        map, [&](int, int, CellTexture cellTexture) { texture = cellTexture; },
        [&](int, int, QuadKind, const glm::mat4& model) {
            // Taken before this quad's corners go in: the third quad finds 40 floats, so its
            // indices start at 8.
            const auto first = static_cast<unsigned int>(mesh.vertices.size() / 5);
            for (int v = 0; v < 4; ++v) {
                const float* q = &quadVertices[v * 5];
                const glm::vec4 p = model * glm::vec4(q[0], q[1], q[2], 1.0f);
                mesh.vertices.insert(mesh.vertices.end(), {p.x, p.y, p.z, q[3], q[4]});
            }
            // The walk reports a cell's texture before its quads, so texture is already this
            // cell's.
            std::vector<unsigned int>& list = texture == CellTexture::Face ? face : mesh.indices;
            for (unsigned int index : quadIndices) list.push_back(first + index);
        });
    mesh.faceStart = mesh.indices.size();
    mesh.indices.insert(mesh.indices.end(), face.begin(), face.end());
    return mesh;
}
