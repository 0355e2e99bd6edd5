/*
 * Draws a frame either from the fixed map, quad by quad, or from a maze whose chunks are picked by
 * view; both ways share the projection and the ball. The matrices are multiplied on the CPU and
 * uploaded as "mvp" before each draw that needs a new one. The shader is made current first, since
 * the helpers upload to it without doing so themselves.
 */
#include "scene/scene.h"

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "camera/camera.h"
#include "render/gl_platform.h"
#include "scene/exit.h"
#include "scene/visible_world.h"
#include "scene/world_pass.h"

glm::mat4 projectionFor(const Camera& viewer, const Textures& textures) {
    // Converted before dividing: as integers, 800 / 600 would give 1 instead of 1.333.
    const float aspect = static_cast<float>(textures.ImageWidth) / static_cast<float>(textures.ImageHeight);
    return glm::perspective(glm::radians(viewer.Fov), aspect, 0.1f, 100.0f);
}

void drawBall(const SceneResources& resources, const Ball& ball, const glm::mat4& view,
              const glm::mat4& projection) {
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), ball.Position);
    resources.shader.setMat4("mvp", (projection * view) * model);
    bindMesh(resources.sphere.VertexArray, resources.sphere.Wire);
    // A sphere without indices draws nothing, yet its vertex array is bound all the same.
    if (!resources.sphere.Indices.empty()) {
        drawMesh(static_cast<int>(resources.sphere.Indices.size()), resources.sphere.Wire);
    }
}

void drawScene(const SceneResources& resources, const Ball& ball, const Camera& viewer,
               const int (&map)[kMapSize][kMapSize]) {
    const Textures& textures = resources.textures;
    resources.shader.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.ContainerTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures.FaceTexture);

    const glm::mat4 view = viewer.GetViewMatrix();
    const glm::mat4 projection = projectionFor(viewer, textures);

    drawBall(resources, ball, view, projection);

    // The ball left the sphere's vertex array bound, and the callbacks below bind none, so the
    // quad's must be in place before the walk.
    bindMesh(resources.quad.VertexArray, resources.quad.Wire);
    const glm::mat4 projectionView = projection * view;  // the same for every quad of the frame
    walkWorld(
        map,
        [&](int, int, CellTexture texture) {
            // Unit 1 is still the active one from the set-up above; without this the cell's
            // texture would replace the face there and unit 0 would keep the crate.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture == CellTexture::Container ? textures.ContainerTexture
                                                                           : textures.FaceTexture);
        },
        [&](int, int, QuadKind, const glm::mat4& model) {
            resources.shader.setMat4("mvp", projectionView * model);
            drawMesh(kQuadIndexCount, resources.quad.Wire);
        });
}

// The walls come from the maze that world was created with, and only the exit from the maze
// argument, so both must be the same maze.
void drawMazeScene(const SceneResources& resources, const Ball& ball, const Camera& viewer,
                   const VisibleWorld& world, const Maze& maze) {
    const Textures& textures = resources.textures;
    resources.shader.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.ContainerTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures.FaceTexture);

    const glm::mat4 view = viewer.GetViewMatrix();
    const glm::mat4 projection = projectionFor(viewer, textures);
    drawBall(resources, ball, view, projection);
    const glm::mat4 projectionView = projection * view;
    drawVisibleWorld(world, resources, viewer, projectionView);
    if (maze.exit) drawExitMark(resources, *maze.exit, viewer, projectionView);
}

void drawExitMark(const SceneResources& resources, MazeCell exit, const Camera& viewer,
                  const glm::mat4& projectionView) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources.textures.FaceTexture);
    bindMesh(resources.quad.VertexArray, resources.quad.Wire);
    // The models depend on where the viewer stands, so they are worked out anew at each call.
    for (const glm::mat4& model : exitMarkModels(exit, viewer.Position)) {
        resources.shader.setMat4("mvp", projectionView * model);
        drawMesh(kQuadIndexCount, resources.quad.Wire);
    }
}
