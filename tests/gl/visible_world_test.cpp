// The fast way of drawing a maze (drawVisibleWorld: chunks, culled and cast) against the per-quad pass
// (drawScene) on the same small maze: the same picture at every view of a sweep, so nothing that shows is
// dropped and nothing is drawn where it is not.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "gl_context.h"
#include "images.h"
#include "maze/maze.h"
#include "render/gl_platform.h"
#include "render/quad_mesh.h"
#include "render/shader.h"
#include "render/sphere_mesh.h"
#include "render/textures.h"
#include "scene/ball.h"
#include "scene/scene.h"
#include "scene/visible_world.h"

namespace {

// A 20 x 20 maze unlike the built-in one: face walls, open cells on the grid's edge (nothing is drawn
// beyond them), a long corridor across the chunks' boundary at 16, pillars, and a closed room.
// clang-format off
const int kMaze[kMapSize][kMapSize] = {
    {1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1},
    {1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0},
    {1,0,1,1,2,1,1,0,1,1,1,1,1,1,1,1,0,1,1,1},
    {1,0,1,0,0,0,1,0,0,0,0,0,0,0,0,1,0,1,0,1},
    {1,0,2,0,1,0,1,1,1,1,1,2,1,1,0,1,0,1,0,1},
    {1,0,1,0,1,0,0,0,0,0,0,0,0,1,0,1,0,0,0,1},
    {1,0,1,0,1,1,1,1,1,1,1,1,0,1,0,1,1,1,0,1},
    {0,0,0,0,0,0,0,0,0,0,0,1,0,1,0,0,0,1,0,0},
    {1,1,1,1,1,1,1,0,1,1,0,1,0,1,1,1,0,1,1,1},
    {1,0,0,0,0,0,1,0,1,0,0,1,0,0,0,1,0,0,0,1},
    {1,0,1,0,1,0,1,0,1,0,1,1,1,1,0,1,1,1,0,1},
    {1,0,0,0,0,0,1,0,1,0,0,0,0,2,0,0,0,1,0,1},
    {1,0,1,0,1,0,1,0,1,1,1,1,0,1,1,1,0,1,0,1},
    {1,0,0,0,0,0,0,0,0,0,0,1,0,0,0,1,0,0,0,1},
    {1,1,1,1,1,1,1,1,1,1,0,1,1,1,0,1,1,1,2,1},
    {1,0,0,0,0,0,0,0,0,1,0,0,0,1,0,0,0,0,0,1},
    {1,0,2,2,2,2,2,2,0,1,1,1,0,1,1,1,1,1,0,1},
    {1,0,2,0,0,0,0,2,0,0,0,0,0,0,0,0,0,1,0,1},
    {1,0,2,2,2,2,2,2,0,1,1,1,1,1,1,1,0,0,0,1},
    {1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,1,1,1,1,1},
};
// clang-format on

Maze mazeOf(const int (&map)[kMapSize][kMapSize]) {
    Maze m;
    m.rows = kMapSize;
    m.columns = kMapSize;
    for (int i = 0; i < kMapSize; ++i)
        for (int j = 0; j < kMapSize; ++j) m.cells.push_back(static_cast<std::uint8_t>(map[i][j]));
    m.start = {1, 1};
    return m;
}

Picture readFrame() {
    Picture p;
    p.width = 800;
    p.height = 600;
    p.rgb.resize(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    return p;
}

struct View {
    glm::vec3 eye;
    float yaw, pitch, fov;
};

std::string describe(const View& v) {
    return "eye (" + std::to_string(v.eye.x) + ", " + std::to_string(v.eye.y) + ", " + std::to_string(v.eye.z) +
           ") yaw " + std::to_string(v.yaw) + " pitch " + std::to_string(v.pitch) + " fov " + std::to_string(v.fov);
}

class VisibleWorldTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string root = MAZEWALK_SOURCE_DIR;
        shader_ = std::make_unique<Shader>((root + "/vertexshader.vs").c_str(), (root + "/fragmentshader.glsl").c_str());
        quad_ = createQuadMesh();
        sphere_ = createSphereMesh(kBallRadius);
        textures_ = loadTextures((root + "/container.jpg").c_str(), (root + "/awesomeface.png").c_str());
        shader_->use();
        shader_->setInt("texture1", 0);
        shader_->setInt("texture2", 1);
        glEnable(GL_DEPTH_TEST);
    }

    SceneResources resources() const { return {*shader_, quad_, sphere_, textures_}; }

    Camera viewer(const View& v) const {
        Camera c(v.eye, glm::vec3(0.0f, 1.0f, 0.0f), v.yaw, v.pitch);
        c.Fov = v.fov;
        return c;
    }

    Picture perQuad(const View& v, const Ball& ball) {
        glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(resources(), ball, viewer(v), kMaze);
        return readFrame();
    }

    // A frame of any other maze, as the program draws it: mazeOf's mazes have no exit, so no mark is drawn
    // and the picture is the per-quad pass's.
    Picture fast(const View& v, const Ball& ball, const VisibleWorld& world, const Maze& maze) {
        glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawMazeScene(resources(), ball, viewer(v), world, maze);
        return readFrame();
    }

    std::unique_ptr<Shader> shader_;
    QuadMesh quad_;
    SphereMesh sphere_;
    Textures textures_;
};

// Every fourth open cell at eye height, each heading of the four and a diagonal, then the views that leave
// the cast to the frustum alone (above the walls, outside the grid, below the floor) and the zoom's ends.
std::vector<View> sweep(const Maze& maze) {
    std::vector<View> views;
    int k = 0;
    for (int i = 0; i < maze.rows; ++i)
        for (int j = 0; j < maze.columns; ++j)
            if (maze.isOpen(i, j) && k++ % 4 == 0)
                for (float yaw : {0.0f, 90.0f, 180.0f, -90.0f, 45.0f + 30.0f * static_cast<float>(k % 3)})
                    views.push_back({{static_cast<float>(i), 0.0f, static_cast<float>(j)}, yaw, 0.0f, 90.0f});
    const View extra[] = {
        {{1.0f, 0.0f, 1.0f}, -90.0f, 0.0f, 90.0f},     // the start view
        {{7.0f, 0.3f, 0.2f}, 10.0f, 35.0f, 90.0f},     // in the edge corridor, looking up along it
        {{7.0f, -0.3f, 19.0f}, 200.0f, -40.0f, 70.0f}, // at its other end, looking down
        {{3.45f, 0.0f, 4.0f}, 0.0f, 0.0f, 90.0f},      // 0.05 before a face: the near plane cuts it away
        {{3.45f, 0.1f, 3.8f}, 20.0f, -10.0f, 90.0f},
        {{2.0f, 0.0f, 4.0f}, 90.0f, 0.0f, 90.0f},      // inside a face wall
        {{10.0f, 6.0f, 10.0f}, 30.0f, -60.0f, 90.0f},  // above the maze
        {{10.0f, 2.0f, 10.0f}, 0.0f, -89.0f, 90.0f},   // straight down from above
        {{-6.0f, 0.0f, 7.0f}, 0.0f, 0.0f, 90.0f},      // outside the grid, towards its open edge
        {{10.0f, -3.0f, 10.0f}, 0.0f, 45.0f, 90.0f},   // under the floor
        {{1.0f, 0.0f, 7.0f}, 90.0f, 0.0f, 1.0f},       // zoomed in along the long corridor
        {{13.0f, 0.0f, 16.0f}, -90.0f, 0.0f, 1.0f},
        {{17.0f, 0.0f, 18.0f}, 225.0f, 10.0f, 90.0f},
    };
    views.insert(views.end(), std::begin(extra), std::end(extra));
    return views;
}

TEST_F(VisibleWorldTest, TheSamePictureAsThePerQuadPassAtEveryViewOfASweep) {
    const Maze maze = mazeOf(kMaze);
    const VisibleWorld world = createVisibleWorld(maze);
    const Ball ball{{5.0f, -0.2f, 4.0f}, {0.0f, 0.0f, 0.0f}};  // in view from some cells: drawn the same way
    int compared = 0;
    PictureDifference worst{0.0, 0.0};
    std::string worstView;
    for (const View& v : sweep(maze)) {
        const Picture expected = perQuad(v, ball);
        const Picture actual = fast(v, ball, world, maze);
        const PictureDifference d = comparePictures(actual, expected);
        // The tests' tolerance for one frame against another: rounding of the vertices' positions (the
        // per-quad pass turns each quad by its model matrix on the GPU, this one on the CPU) moves an edge's
        // pixels at most.
        EXPECT_LT(d.meanAbsolute, 0.5) << describe(v);
        EXPECT_LT(d.farShare, 0.001) << describe(v);
        if (d.farShare > worst.farShare) worstView = describe(v);
        worst.farShare = std::max(worst.farShare, d.farShare);
        worst.meanAbsolute = std::max(worst.meanAbsolute, d.meanAbsolute);
        ++compared;
    }
    std::printf("%d views; the largest mean difference %.4f, far share %.5f (at %s)\n", compared, worst.meanAbsolute,
                worst.farShare, worstView.c_str());
    EXPECT_GT(compared, 200);
}

// Where a pixel shows a line of the wire-frame: anything but the clear colour.
std::vector<bool> linesOf(const Picture& p) {
    std::vector<bool> lines(p.rgb.size() / 3);
    for (std::size_t k = 0; k < lines.size(); ++k)
        lines[k] = std::abs(p.rgb[3 * k] - 51) + std::abs(p.rgb[3 * k + 1] - 77) + std::abs(p.rgb[3 * k + 2] - 77) > 6;
    return lines;
}

// Wire-frame (H) draws the same edges the per-quad pass draws. An edge two quads share is drawn twice, and
// the depth test keeps the first quad's colour: the per-quad pass draws in the grid's order, this one nearest
// chunk first, so such an edge's colour may be the other quad's. Which pixels carry a line is the same.
TEST_F(VisibleWorldTest, WireFrameShowsTheSameEdges) {
    const Maze maze = mazeOf(kMaze);
    const VisibleWorld world = createVisibleWorld(maze);
    const Ball ball{{1.0f, -0.4f, 3.0f}, {0.0f, 0.0f, 0.0f}};
    setWireFrame(true);
    for (const View& v : {View{{1.0f, 0.0f, 1.0f}, 90.0f, 0.0f, 90.0f}, View{{13.0f, 0.0f, 12.0f}, -90.0f, 20.0f, 60.0f},
                          View{{10.0f, 3.0f, 10.0f}, 45.0f, -50.0f, 90.0f}}) {
        const std::vector<bool> expected = linesOf(perQuad(v, ball));
        const std::vector<bool> actual = linesOf(fast(v, ball, world, maze));
        std::size_t lines = 0, differ = 0;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            lines += expected[k];
            differ += expected[k] != actual[k];
        }
        EXPECT_GT(lines, expected.size() / 50) << describe(v) << ": a wire-frame, not an empty or a filled picture";
        EXPECT_LT(static_cast<double>(differ) / static_cast<double>(expected.size()), 0.001) << describe(v);
    }
    setWireFrame(false);
}

}  // namespace
