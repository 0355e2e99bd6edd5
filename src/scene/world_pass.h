#pragma once

// The enumeration of the quads one frame draws for the maze, kept free of GL so it is tested without a
// display; the GL side only binds and draws what it is handed.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "scene/world_map.h"

enum class CellTexture { Container, Face };

// In the order a cell draws them.
enum class QuadKind { WallFace1, WallFace2, WallFace3, WallFace4, Floor, Ceiling };

namespace world_pass_detail {

inline bool isOpen(const int (&map)[kMapSize][kMapSize], int i, int j) {
    return i >= 0 && i < kMapSize && j >= 0 && j < kMapSize && map[i][j] == 0;
}

// The unit quad (in the plane z = 0, front towards +z) turned about its own centre, then moved by t.
inline glm::mat4 quadModel(glm::vec3 t, bool rotate, glm::vec3 axis) {
    glm::mat4 model = glm::translate(glm::mat4(1.0f), t);
    if (rotate) model = glm::rotate(model, glm::radians(90.0f), axis);
    return model;
}

}  // namespace world_pass_detail

// Visits the cells i = 0..19 (outer) and j = 0..19 (inner). For each cell, onCell(i, j, texture) first, then
// onQuad(i, j, kind, model) for each quad it shows: a wall (value > 0) faces each neighbour inside the grid
// that holds exactly 0; an open cell (value <= 0) shows its floor, then its ceiling.
template <class OnCell, class OnQuad>
void walkWorld(const int (&map)[kMapSize][kMapSize], OnCell&& onCell, OnQuad&& onQuad) {
    using world_pass_detail::isOpen;
    using world_pass_detail::quadModel;
    const glm::vec3 yAxis(0.0f, 1.0f, 0.0f);
    const glm::vec3 xAxis(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < kMapSize; ++i) {
        for (int j = 0; j < kMapSize; ++j) {
            const int v = map[i][j];
            const float x = static_cast<float>(i);
            const float z = static_cast<float>(j);
            if (v > 0) {
                onCell(i, j, v == 1 ? CellTexture::Container : CellTexture::Face);
                if (isOpen(map, i, j + 1))
                    onQuad(i, j, QuadKind::WallFace1, quadModel({x, 0.0f, z + 0.5f}, false, yAxis));
                if (isOpen(map, i + 1, j))
                    onQuad(i, j, QuadKind::WallFace2, quadModel({x + 0.5f, 0.0f, z}, true, yAxis));
                if (isOpen(map, i, j - 1))
                    onQuad(i, j, QuadKind::WallFace3, quadModel({x, 0.0f, z - 0.5f}, false, yAxis));
                if (isOpen(map, i - 1, j))
                    onQuad(i, j, QuadKind::WallFace4, quadModel({x - 0.5f, 0.0f, z}, true, yAxis));
            } else {
                onCell(i, j, CellTexture::Container);
                onQuad(i, j, QuadKind::Floor, quadModel({x, -0.5f, z}, true, xAxis));
                onQuad(i, j, QuadKind::Ceiling, quadModel({x, 0.5f, z}, true, xAxis));
            }
        }
    }
}
