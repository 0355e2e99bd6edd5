#pragma once

#include <cstddef>
#include <initializer_list>

// The GL names of an uploaded mesh: a vertex array that records its vertex and index buffers.
struct MeshObjects {
    unsigned int VertexArray = 0;
    unsigned int VertexBuffer = 0;
    unsigned int IndexBuffer = 0;
};

// One float input of an interleaved vertex: its location, its number of floats, its offset in bytes.
struct VertexAttribute {
    unsigned int location;
    int floats;
    std::size_t offset;
};

// Creates a vertex array with a vertex and an index buffer, fills them (an empty list is never handed to
// GL by address: its buffer is created without data) and points the attributes at the vertices, `stride`
// bytes apart. Needs a current context with the GL entry points loaded. Leaves the vertex array bound.
MeshObjects uploadMesh(const void* vertices, std::size_t vertexBytes, std::size_t stride,
                       std::initializer_list<VertexAttribute> attributes, const unsigned int* indices,
                       std::size_t indexCount);
