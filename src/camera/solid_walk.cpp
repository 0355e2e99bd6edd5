#include "camera/solid_walk.h"

#include "camera/camera.h"

glm::vec3 walkSolid(const Maze&, glm::vec3, glm::vec3 to) { return to; }  // stub

void stopAtCeiling(Camera&) {}  // stub
