#include <cstring>
#include <vector>

#include "files.h"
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

TEST_F(GlTest, QuadMeshHoldsItsTablesBehindInputs0And2) {
    const QuadMesh quad = createQuadMesh();
    glBindVertexArray(quad.VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quad.VertexBuffer);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER), 80);
    EXPECT_EQ(std::memcmp(bufferContents<float>(GL_ARRAY_BUFFER).data(), QuadVertices, 80), 0);
    // The index buffer is found through the vertex array alone.
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER), 24);
    EXPECT_EQ(bufferContents<unsigned int>(GL_ELEMENT_ARRAY_BUFFER),
              (std::vector<unsigned int>{0, 1, 2, 2, 3, 0}));

    const Attribute position = attribute(0), normal = attribute(1), uv = attribute(2);
    EXPECT_EQ(position.enabled, 1);
    EXPECT_EQ(position.size, 3);
    EXPECT_EQ(position.stride, 20);
    EXPECT_EQ(position.offset, 0);
    EXPECT_EQ(normal.enabled, 0);
    EXPECT_EQ(uv.enabled, 1);
    EXPECT_EQ(uv.size, 2);
    EXPECT_EQ(uv.stride, 20);
    EXPECT_EQ(uv.offset, 12);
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
