#pragma once

// The sweep's views, shared by the benchmark's companion (frame_bench) and the page's (web/bench_page.cpp).

#include <glm/glm.hpp>

#include "camera/camera.h"

// The four headings a view of the sweep looks along, as yaw in degrees (0: +x, 90: +z).
struct Heading {
    const char* name;
    float yaw;
};
constexpr Heading kHeadings[4] = {{"+x", 0.0f}, {"-x", 180.0f}, {"+z", 90.0f}, {"-z", -90.0f}};

// The camera at the centre of cell (i, j), on the ground and at rest, level, looking along `yaw`, with the
// field of view it started with.
inline void placeCamera(int i, int j, float yaw, float fov) {
    camera.Position = glm::vec3(static_cast<float>(i), 0.0f, static_cast<float>(j));
    camera.Yaw = yaw;
    camera.Pitch = 0.0f;
    camera.Fov = fov;
    camera.VerticalVelocity = 0.0f;
    camera.OnGround = true;
    camera.updateCameraVectors();
}
