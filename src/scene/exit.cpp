#include "scene/exit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "maze/maze_random.h"

namespace {

// How far inside the cell's own floor and ceiling planes (y = -+0.5) the mark lies: units. Enough for the
// depth buffer to tell them apart out to the far plane's first tens of units, too little to see.
constexpr float kMarkLift = 0.002f;
constexpr float kStandingSide = 0.5f;  // units

}  // namespace

std::array<glm::mat4, 3> exitMarkModels(MazeCell exit, glm::vec3 eye) {
    const float x = static_cast<float>(exit.i), z = static_cast<float>(exit.j);
    const glm::vec3 xAxis(1.0f, 0.0f, 0.0f), yAxis(0.0f, 1.0f, 0.0f);
    const glm::mat4 floor =
        glm::rotate(glm::translate(glm::mat4(1.0f), {x, -0.5f + kMarkLift, z}), glm::radians(90.0f), xAxis);
    const glm::mat4 ceiling =
        glm::rotate(glm::translate(glm::mat4(1.0f), {x, 0.5f - kMarkLift, z}), glm::radians(90.0f), xAxis);
    // The quad's front is +z: turned about y so that it points at the eye.
    const float towardsEye = std::atan2(eye.x - x, eye.z - z);
    glm::mat4 standing = glm::rotate(glm::translate(glm::mat4(1.0f), {x, 0.0f, z}), towardsEye, yAxis);
    standing = glm::scale(standing, glm::vec3(kStandingSide));
    return {floor, ceiling, standing};
}

bool updateExitWatch(ExitWatch& watch, const Maze& maze, glm::vec3 eye) {
    if (watch.reached || !maze.exit) return false;
    const glm::vec3 from = watch.watching ? watch.lastEye : eye;
    watch.lastEye = eye;
    watch.watching = true;
    // The way from the previous place, looked at every tenth of a cell (no cell is crossed further in than
    // that unseen), in at most kMostLooks looks: a frame of any length costs no more.
    constexpr float kLookApart = 0.1f;  // units
    constexpr int kMostLooks = 100000;
    const float length = glm::length(glm::vec2(eye.x - from.x, eye.z - from.z));
    const int looks = std::isfinite(length) ? std::min(kMostLooks, static_cast<int>(std::ceil(length / kLookApart))) : 0;
    for (int k = 0; k <= looks && !watch.reached; ++k) {
        const float t = looks == 0 ? 1.0f : static_cast<float>(k) / static_cast<float>(looks);
        const glm::vec3 at = from + (eye - from) * t;
        watch.reached = cellAt(at.x, at.z) == *maze.exit;
    }
    return watch.reached;
}

std::string exitReachedText(float seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "exit reached in %.1f s", static_cast<double>(seconds));
    return text;
}
