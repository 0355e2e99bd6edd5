#include "scene/visible_world.h"

VisibleWorld createVisibleWorld(const Maze& maze) { return VisibleWorld{&maze}; }

void drawVisibleWorld(const VisibleWorld&, const SceneResources&, const Camera&, const glm::mat4&) {}
