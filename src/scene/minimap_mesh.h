#pragma once

// The map's GL side: a vertex buffer the size of the largest map, refilled in the frames the map shows.

#include "scene/minimap.h"
#include "scene/scene.h"

struct MinimapMesh {
    unsigned int VertexArray = 0;
    unsigned int VertexBuffer = 0;
};

// The vertex array and a buffer for kMinimapMaxVertices. Needs a current context with the GL entry points
// loaded.
MinimapMesh createMinimapMesh();

// The map over the frame's picture, without the depth test (turned back on after): the geometry uploaded,
// then drawn with the shader current, the identity "mvp", the crate then the face on unit 0. Leaves the
// map's vertex array bound and the face on unit 0.
void drawMinimap(const MinimapMesh& mesh, const MinimapGeometry& geometry, const SceneResources& resources);
