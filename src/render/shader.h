#pragma once

#include <string>

#include <glm/glm.hpp>

// The one GL program, built from a vertex and a fragment source file. Failures are reported on standard
// output and never reach the caller; the program object lives until the context ends.
class Shader {
public:
    unsigned int ProgramId = 0;

    Shader(const char* vertexPath, const char* fragmentPath);

    void use() const;
    // Uniform locations are looked up on every call; a name the program lacks does nothing.
    void setInt(const std::string& name, int value) const;
    void setMat4(const std::string& name, const glm::mat4& mat) const;
    // Reports a failed compile (any type but "PROGRAM") or link ("PROGRAM") of object.
    void checkCompileErrors(unsigned int object, std::string type) const;
};
