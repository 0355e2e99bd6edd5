// WebGL 2: the whole maze as one mesh in the world (buildMazeMesh), drawn with the frame's projection and
// view alone: the crate's quads in one draw, the face's in another. The same quads, textures and order of
// the walk within each texture; what changes is only how many draws carry them.

#include "scene/maze_draw.h"

#include <glad/gl.h>

#include "render/gl_platform.h"
#include "scene/maze_mesh.h"
#include "scene/scene.h"

namespace {

struct MazeObjects {
    MeshObjects mesh;
    WireFrame wire;
    int faceStart = 0;  // index of the face's first triangle index
    int indexCount = 0;
};

// Made at the first frame's draw and kept for the page's life: the map is the program's one fixed maze.
const MazeObjects& mazeObjects(const int (&map)[kMapSize][kMapSize]) {
    static const MazeObjects objects = [&] {
        const MazeMesh maze = buildMazeMesh(map, QuadVertices, QuadIndices);
        const std::size_t stride = 5 * sizeof(float);
        const std::initializer_list<VertexAttribute> attributes = {{0, 3, 0}, {2, 2, 3 * sizeof(float)}};
        MazeObjects made;
        made.mesh = uploadMesh(maze.vertices.data(), maze.vertices.size() * sizeof(float), stride, attributes,
                               maze.indices.data(), maze.indices.size());
        made.wire = createWireFrame(maze.vertices.data(), maze.vertices.size() * sizeof(float), stride, attributes,
                                    maze.indices.data(), maze.indices.size());
        made.faceStart = static_cast<int>(maze.faceStart);
        made.indexCount = static_cast<int>(maze.indices.size());
        return made;
    }();
    return objects;
}

}  // namespace

void drawMaze(const SceneResources& resources, const glm::mat4& projectionView, const int (&map)[kMapSize][kMapSize]) {
    const MazeObjects& maze = mazeObjects(map);
    resources.shader.setMat4("mvp", projectionView);  // the vertices are in the world already
    bindMesh(maze.mesh.VertexArray, maze.wire);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources.textures.ContainerTexture);
    drawMesh(maze.faceStart, maze.wire);
    glBindTexture(GL_TEXTURE_2D, resources.textures.FaceTexture);
    drawMesh(maze.indexCount - maze.faceStart, maze.wire, maze.faceStart);
}
