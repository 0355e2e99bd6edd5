#pragma once

#include <glm/glm.hpp>

#include "render/quad_mesh.h"
#include "render/shader.h"
#include "render/sphere_mesh.h"
#include "render/textures.h"
#include "scene/ball.h"
#include "maze/maze.h"
#include "scene/world_map.h"

class Camera;
struct VisibleWorld;

// Everything a frame draws with, made once at start-up and held by main.
struct SceneResources {
    const Shader& shader;
    const QuadMesh& quad;
    const SphereMesh& sphere;
    const Textures& textures;
};

// A frame's projection: the viewer's vertical field of view, the aspect of the image decoded last (not the
// window's: a resized window stretches the picture), near plane 0.1, far plane 100.
glm::mat4 projectionFor(const Camera& viewer, const Textures& textures);

// One frame of the scene: the shader made current, the crate on unit 0 and the face on unit 1, the ball,
// then the maze cell by cell, each quad with its own "mvp" upload and draw. Seen from viewer.
void drawScene(const SceneResources& resources, const Ball& ball, const Camera& viewer,
               const int (&map)[kMapSize][kMapSize]);

// One frame of a maze given by option (a file or a random one): the same shader, textures and ball as
// drawScene, then the maze by what the eye sees (drawVisibleWorld), then its exit's mark (exitMarkModels)
// with the face on unit 0. The built-in walk never comes here.
void drawMazeScene(const SceneResources& resources, const Ball& ball, const Camera& viewer,
                   const VisibleWorld& world, const Maze& maze);

// The exit's floor, ceiling and standing face (exitMarkModels), with the face on unit 0 and the quad's vertex
// array bound; projectionView is the frame's projection * view.
void drawExitMark(const SceneResources& resources, MazeCell exit, const Camera& viewer,
                  const glm::mat4& projectionView);

// The ball at its position, with the frame's view and projection; leaves the sphere's vertex array bound.
void drawBall(const SceneResources& resources, const Ball& ball, const glm::mat4& view, const glm::mat4& projection);
