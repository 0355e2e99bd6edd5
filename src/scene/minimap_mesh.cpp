/*
 * Keeps one vertex buffer of fixed size and overwrites its front with the frame's map triangles,
 * then draws them in two ranges, one per texture, over the picture already there.
 */
#include "scene/minimap_mesh.h"

#include <cstdint>

#include <glad/gl.h>

MinimapMesh createMinimapMesh() {
    MinimapMesh mesh;
    glGenVertexArrays(1, &mesh.VertexArray);
    glGenBuffers(1, &mesh.VertexBuffer);
    glBindVertexArray(mesh.VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
    // Storage without data: 31 x 31 cells of 6 vertices plus 9 make 5775 vertices of 20 bytes,
    // 115500 in all, which the upload in drawMinimap must not exceed.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMinimapMaxVertices * sizeof(MinimapVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = sizeof(MinimapVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(std::uintptr_t{0}));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    return mesh;
}

void drawMinimap(const MinimapMesh& mesh, const MinimapGeometry& geometry, const SceneResources& resources) {
    glBindVertexArray(mesh.VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(geometry.vertices.size() * sizeof(MinimapVertex)),
                    geometry.vertices.data());
    // Every vertex has z = 0, so the scene's depths could hide the map; untested, later triangles
    // cover earlier ones: the arrow over the exit, both over the cells.
    glDisable(GL_DEPTH_TEST);
    resources.shader.setMat4("mvp", glm::mat4(1.0f));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources.textures.ContainerTexture);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(geometry.crateVertices));
    glBindTexture(GL_TEXTURE_2D, resources.textures.FaceTexture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(geometry.crateVertices),
                 static_cast<GLsizei>(geometry.vertices.size() - geometry.crateVertices));
    glEnable(GL_DEPTH_TEST);
}
