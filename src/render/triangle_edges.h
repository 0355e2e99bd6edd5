#pragma once

#include <cstddef>
#include <vector>

// The line list that draws every triangle's edges of a triangle index list: for triangle (a, b, c), the
// lines (a, b), (b, c), (c, a), in the triangles' order. An edge two triangles share is listed twice, as a
// polygon mode of lines draws it twice. A last, incomplete triangle (count not a multiple of 3) is left
// out, as a draw of triangles leaves it out.
std::vector<unsigned int> triangleEdges(const unsigned int* indices, std::size_t count);
