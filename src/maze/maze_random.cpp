#include "maze/maze_random.h"

#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

// The maze is a lattice of rooms on the odd coordinates (1, 3, 5, ...), walls between them and all round.
// A randomised depth-first search (the "recursive backtracker", run on an explicit stack so that a large
// maze needs no deep call stack) opens the wall between a room and a random unvisited neighbour until every
// room is visited: a spanning tree of the rooms, so every open cell is reached by exactly one path. Long
// winding corridors with few branches, which suits walking.
//
// An even side has no room on its last inner row or column (rooms stop at side - 2, the last odd index
// before the border), so that row or column is solid: a 20-cell side is a 19-cell maze with one more wall.
// Refusing even sizes would make the built-in map's own 20 x 20 unavailable; a thicker wall is harmless.

namespace {

// splitmix64 (Steele, Lea and Flood): a 64-bit state stepped by a constant and mixed. Small, fast, fully
// specified here, and the same on every compiler and platform, unlike the standard library's distributions.
class MazeRandom {
public:
    explicit MazeRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15u;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A number in [0, bound), bound > 0: the top 32 bits scaled (Lemire's multiply-shift, without the
    // rejection step: the bias is below bound / 2^32, far too small to see in a maze).
    std::uint32_t below(std::uint32_t bound) {
        return static_cast<std::uint32_t>(((next() >> 32) * static_cast<std::uint64_t>(bound)) >> 32);
    }

private:
    std::uint64_t state_;
};

constexpr std::uint8_t kOpen = 0;
constexpr std::uint8_t kCrate = 1;
constexpr std::uint8_t kFace = 2;

// One wall in this many of those beside a path shows the face: landmarks, not a pattern.
constexpr std::uint32_t kFaceOneIn = 12;

}  // namespace

Maze generateMaze(int rows, int columns, std::uint64_t seed) {
    Maze maze;
    maze.start = {1, 1};
    // Sides outside the range give an empty maze: the callers check the sides first.
    if (rows < kMinMazeSide || columns < kMinMazeSide || rows > kMaxMazeSide || columns > kMaxMazeSide) return maze;
    maze.rows = rows;
    maze.columns = columns;
    const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    maze.cells.assign(size, kCrate);
    MazeRandom random(seed);
    const int roomRows = (rows - 1) / 2;  // rooms at i = 1, 3, ..., 2 * roomRows - 1 <= rows - 2
    const int roomColumns = (columns - 1) / 2;
    const auto cellIndex = [columns](int i, int j) {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(j);
    };

    // The search: a room is visited once its cell is open. The stack holds the path from the start room to
    // the current one, as room numbers (r * roomColumns + c), at most every room once.
    std::vector<std::int32_t> stack;
    stack.reserve(static_cast<std::size_t>(roomRows) * static_cast<std::size_t>(roomColumns));
    maze.cells[cellIndex(1, 1)] = kOpen;
    stack.push_back(0);
    constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // rooms: -x, +x, -z, +z
    while (!stack.empty()) {
        const int room = stack.back();
        const int r = room / roomColumns;
        const int c = room % roomColumns;
        int choices[4];
        std::uint32_t count = 0;
        for (int k = 0; k < 4; ++k) {
            const int nr = r + kSteps[k][0];
            const int nc = c + kSteps[k][1];
            if (nr < 0 || nr >= roomRows || nc < 0 || nc >= roomColumns) continue;
            if (maze.cells[cellIndex(2 * nr + 1, 2 * nc + 1)] == kOpen) continue;
            choices[count++] = k;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int k = choices[random.below(count)];
        const int nr = r + kSteps[k][0];
        const int nc = c + kSteps[k][1];
        maze.cells[cellIndex(2 * r + 1 + kSteps[k][0], 2 * c + 1 + kSteps[k][1])] = kOpen;  // the wall between
        maze.cells[cellIndex(2 * nr + 1, 2 * nc + 1)] = kOpen;
        stack.push_back(nr * roomColumns + nc);
    }

    // Landmarks: walls beside a path (the ones that can be seen), in row order, one in kFaceOneIn on average.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (maze.cells[cellIndex(i, j)] == kOpen) continue;
            if (!maze.isOpen(i - 1, j) && !maze.isOpen(i + 1, j) && !maze.isOpen(i, j - 1) && !maze.isOpen(i, j + 1))
                continue;
            if (random.below(kFaceOneIn) == 0) maze.cells[cellIndex(i, j)] = kFace;
        }
    }

    // The exit: the open cell farthest from the start along the paths, by a breadth-first search; of cells
    // equally far, the first in row order. A maze of one room has none.
    std::vector<std::int32_t> queue;
    queue.reserve(size / 2 + 1);
    std::vector<bool> reached(size, false);
    queue.push_back(static_cast<std::int32_t>(cellIndex(1, 1)));
    reached[cellIndex(1, 1)] = true;
    std::size_t levelBegin = 0;
    std::int32_t farthest = queue.front();
    while (levelBegin < queue.size()) {
        const std::size_t levelEnd = queue.size();
        farthest = queue[levelBegin];
        for (std::size_t q = levelBegin; q < levelEnd; ++q) {
            const std::int32_t cell = queue[q];
            if (cell < farthest) farthest = cell;
            const int i = cell / columns;
            const int j = cell % columns;
            for (const auto& step : kSteps) {
                const int ni = i + step[0];
                const int nj = j + step[1];
                if (!maze.isOpen(ni, nj) || reached[cellIndex(ni, nj)]) continue;
                reached[cellIndex(ni, nj)] = true;
                queue.push_back(static_cast<std::int32_t>(cellIndex(ni, nj)));
            }
        }
        levelBegin = levelEnd;
    }
    const MazeCell exit{farthest / columns, farthest % columns};
    if (exit != maze.start) maze.exit = exit;
    return maze;
}

std::uint64_t chooseSeed() {
    // Only the seed itself comes from the platform: the device's entropy where it has some (MinGW's
    // random_device was once a fixed sequence, so the clock is mixed in too), then scrambled and folded into
    // 1..kMaxMazeSeed.
    std::uint64_t entropy = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        entropy ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No device: the clock alone.
    }
    MazeRandom mix(entropy);
    return mix.next() % kMaxMazeSeed + 1;
}
