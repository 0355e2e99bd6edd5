// Desktop GL: each quad of the maze its own "mvp" upload and draw, after its cell's texture bind on unit 0.

#include "scene/maze_draw.h"

#include <glad/gl.h>

#include "render/gl_platform.h"
#include "scene/scene.h"
#include "scene/world_pass.h"

void drawMaze(const SceneResources& resources, const glm::mat4& projectionView, const int (&map)[kMapSize][kMapSize]) {
    const Textures& textures = resources.textures;
    walkWorld(
        map,
        [&](int, int, CellTexture texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture == CellTexture::Container ? textures.ContainerTexture
                                                                           : textures.FaceTexture);
        },
        [&](int, int, QuadKind, const glm::mat4& model) {
            resources.shader.setMat4("mvp", projectionView * model);
            drawMesh(kQuadIndexCount, resources.quad.Wire);
        });
}
