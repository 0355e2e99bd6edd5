#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "files.h"
#include "flat_scene.h"
#include "gl_context.h"
#include "render/quad_mesh.h"
#include "render/sphere_mesh.h"
#include "render/shader.h"
#include "scene/ball.h"
#include "scene/scene.h"
#include "render/textures.h"

namespace {

GLint bufferSize(GLenum target) {
    GLint size = -1;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

template <class T>
std::vector<T> bufferContents(GLenum target) {
    std::vector<T> data(static_cast<std::size_t>(bufferSize(target)) / sizeof(T));
    glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data());
    return data;
}

struct Attribute {
    GLint enabled, size, stride;
    GLintptr offset;
};

Attribute attribute(GLuint index) {
    Attribute a{};
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    a.offset = reinterpret_cast<GLintptr>(pointer);
    return a;
}

// Where the program's quad lands in the 800 x 600 viewport under one mvp, drawn with the program's shaders
// and the quadrant crate. NDC x maps to pixels by (x + 1) * 400, y by (y + 1) * 300; the rectangle is in
// whole pixels [x0, x1) x [y0, y1), y up, and each quarter of it shows one quadrant of the picture.
struct QuadPlacement {
    const char* name;
    glm::mat4 mvp;
    int x0, x1, y0, y1;
    Colour bottomLeft, bottomRight, topLeft, topRight;
};

void expectPixel(int x, int y, Colour c, const std::string& what) {
    const Pixel p = readPixel(x, y);
    EXPECT_NEAR(p.r, kColours[c].r, 40) << what << " at (" << x << ", " << y << ")";
    EXPECT_NEAR(p.g, kColours[c].g, 40) << what << " at (" << x << ", " << y << ")";
    EXPECT_NEAR(p.b, kColours[c].b, 40) << what << " at (" << x << ", " << y << ")";
}

void expectDrawn(int x, int y, bool drawn, const std::string& what) {
    const Pixel p = readPixel(x, y);
    if (drawn) {
        EXPECT_GT(std::max({p.r, p.g, p.b}), 150) << what << " at (" << x << ", " << y << ") is inside";
    } else {
        EXPECT_EQ(p.r + p.g + p.b, 0) << what << " at (" << x << ", " << y << ") is outside";
    }
}

TEST_F(GlTest, QuadMeshLandsWhereItsMvpPutsItWithTexCoordZeroAtItsLowerLeft) {
    TempDir dir;
    placeFlatScene(dir);
    Shader shader(dir.file("vertexshader.vs").c_str(), dir.file("fragmentshader.glsl").c_str());
    const Textures textures =
        loadTextures(dir.file("container.jpg").c_str(), dir.file("awesomeface.png").c_str());
    const QuadMesh quad = createQuadMesh();
    // Drawing below finds the index buffer through the vertex array alone.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const QuadPlacement cases[] = {
        // Side 1 centred on the origin: the middle half of the viewport either way.
        {"identity", glm::mat4(1.0f), 200, 600, 150, 450, Red, Green, Blue, White},
        // Half as wide, then moved right and down by a quarter: x in [0, 0.5], y in [-0.75, 0.25].
        {"scaled and moved",
         glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.25f, -0.25f, 0.0f)), glm::vec3(0.5f, 1.0f, 1.0f)),
         400, 600, 75, 375, Red, Green, Blue, White},
        // A quarter turn counter-clockwise takes the corner (-0.5, -0.5), texture coordinate (0, 0), to the
        // lower right, and (0.5, -0.5), u = 1, to the upper right.
        {"quarter turn", glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)), 200, 600, 150,
         450, Blue, Red, White, Green},
    };
    for (const QuadPlacement& c : cases) {
        SCOPED_TRACE(c.name);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        shader.use();
        shader.setInt("texture1", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures.ContainerTexture);
        shader.setMat4("mvp", c.mvp);
        glBindVertexArray(quad.VertexArray);
        glDrawElements(GL_TRIANGLES, kQuadIndexCount, GL_UNSIGNED_INT, nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // The middle of each quarter, well away from the quadrant borders.
        const int xl = (3 * c.x0 + c.x1) / 4, xr = (c.x0 + 3 * c.x1) / 4;
        const int yb = (3 * c.y0 + c.y1) / 4, yt = (c.y0 + 3 * c.y1) / 4;
        // Each edge, across from a quarter's middle: its last pixel inside is drawn, the next one out is not;
        // and all four corner pixels, two of which lie in one triangle only.
        expectDrawn(c.x0, yb, true, "left edge");
        expectDrawn(c.x0 - 1, yb, false, "left edge");
        expectDrawn(c.x1 - 1, yt, true, "right edge");
        expectDrawn(c.x1, yt, false, "right edge");
        expectDrawn(xl, c.y0, true, "bottom edge");
        expectDrawn(xl, c.y0 - 1, false, "bottom edge");
        expectDrawn(xr, c.y1 - 1, true, "top edge");
        expectDrawn(xr, c.y1, false, "top edge");
        for (int x : {c.x0, c.x1 - 1})
            for (int y : {c.y0, c.y1 - 1}) expectDrawn(x, y, true, "corner");

        expectPixel(xl, yb, c.bottomLeft, "lower left quarter");
        expectPixel(xr, yb, c.bottomRight, "lower right quarter");
        expectPixel(xl, yt, c.topLeft, "upper left quarter");
        expectPixel(xr, yt, c.topRight, "upper right quarter");
    }
}

TEST_F(GlTest, SphereMeshUploadsItsListsBehindInputs0To2) {
    const SphereMesh sphere = createSphereMesh(0.1f);
    glBindVertexArray(sphere.VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, sphere.VertexBuffer);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER), 22496);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER), 14688);
    EXPECT_EQ(bufferContents<unsigned int>(GL_ELEMENT_ARRAY_BUFFER), sphere.Indices);
    const std::vector<float> vertices = bufferContents<float>(GL_ARRAY_BUFFER);
    EXPECT_EQ(std::memcmp(vertices.data(), sphere.Vertices.data(), 22496), 0);

    const GLintptr offsets[3] = {0, 12, 24};
    const GLint sizes[3] = {3, 3, 2};
    for (GLuint index = 0; index < 3; ++index) {
        const Attribute a = attribute(index);
        EXPECT_EQ(a.enabled, 1) << index;
        EXPECT_EQ(a.size, sizes[index]) << index;
        EXPECT_EQ(a.stride, 32) << index;
        EXPECT_EQ(a.offset, offsets[index]) << index;
    }
}

// A single stack makes no triangle: the buffers exist without data and drawing the ball draws nothing.
TEST_F(GlTest, SphereWithoutTrianglesIsCreatedEmptyAndDrawsNothing) {
    TempDir dir;
    placeAllAssets(dir);
    Shader shader(dir.file("vertexshader.vs").c_str(), dir.file("fragmentshader.glsl").c_str());
    const SphereMesh sphere = createSphereMesh(0.1f, 36, 1);
    EXPECT_TRUE(sphere.Indices.empty());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sphere.IndexBuffer);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER), 0);
    const SphereMesh none = createSphereMesh(0.1f, 0, 0);
    EXPECT_TRUE(none.Vertices.empty());
    glBindBuffer(GL_ARRAY_BUFFER, none.VertexBuffer);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER), 0);

    const QuadMesh quad = createQuadMesh();
    const Textures textures;
    const SceneResources resources{shader, quad, none, textures};
    shader.use();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Ball ball{{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}};
    drawBall(resources, ball, glm::mat4(1.0f), glm::mat4(1.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Pixel centre = readPixel(400, 300);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
}

}  // namespace
