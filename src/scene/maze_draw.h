#pragma once

// How the maze's quads reach the GL, once a frame, after the ball. One source file per way:
// maze_draw_each.cpp (desktop GL: each quad its own "mvp" upload and draw, the program's frame as listed),
// maze_draw_batched.cpp (WebGL 2: the whole maze in one mesh, one draw for each texture, since each draw
// costs a software-rasterized browser some 30 microseconds and 728 of them held the page well under the
// display's rate).

#include <glm/glm.hpp>

#include "scene/world_map.h"

struct SceneResources;

// The maze seen with projectionView; the shader is current, the face bound on unit 1, and the quad's
// vertex array bound.
void drawMaze(const SceneResources& resources, const glm::mat4& projectionView, const int (&map)[kMapSize][kMapSize]);
