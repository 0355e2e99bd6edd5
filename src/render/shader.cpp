#include "render/shader.h"

#include <fstream>
#include <iostream>
#include <new>
#include <utility>

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

// No GLSL source comes near this; a path naming something larger (a link to /dev/zero, a huge file) is
// reported like an unreadable file instead of being held in memory.
static constexpr std::size_t kMaxSourceBytes = 16u << 20;

// The whole file, as streaming its buffer into a string stream would give it, up to kMaxSourceBytes. Like
// that copy, a read error (a directory, say) ends the text quietly where it stands.
static std::string readSource(std::ifstream& file) {
    std::string text;
    char chunk[1 << 16];
    for (;;) {
        std::streamsize n = 0;
        try {
            n = file.rdbuf()->sgetn(chunk, sizeof chunk);
        } catch (const std::ios_base::failure&) {
            break;
        }
        if (n <= 0) break;
        if (text.size() + static_cast<std::size_t>(n) > kMaxSourceBytes) {
            throw std::ios_base::failure("shader source larger than 16 MiB");
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

Shader::Shader(const char* vertexPath, const char* fragmentPath) {
    std::string vertexCode;
    std::string fragmentCode;
    std::ifstream vertexFile;
    std::ifstream fragmentFile;
    vertexFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    fragmentFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    try {
        vertexFile.open(vertexPath);
        fragmentFile.open(fragmentPath);
        std::string vertexText = readSource(vertexFile);
        std::string fragmentText = readSource(fragmentFile);
        vertexFile.close();
        fragmentFile.close();
        vertexCode = std::move(vertexText);
        fragmentCode = std::move(fragmentText);
    } catch (const std::ifstream::failure& e) {
        std::cout << "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " << e.what() << std::endl;
    } catch (const std::bad_alloc& e) {  // the memory for a source ran out: the same, as a failed read
        std::cout << "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " << e.what() << std::endl;
    }
    // Compile and link whatever was read, empty sources included: the checks report what failed.
    const char* vertexSource = vertexCode.c_str();
    const char* fragmentSource = fragmentCode.c_str();

    const unsigned int vertex = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vertex, 1, &vertexSource, nullptr);
    glCompileShader(vertex);
    checkCompileErrors(vertex, "VERTEX");

    const unsigned int fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragment, 1, &fragmentSource, nullptr);
    glCompileShader(fragment);
    checkCompileErrors(fragment, "FRAGMENT");

    ProgramId = glCreateProgram();
    glAttachShader(ProgramId, vertex);
    glAttachShader(ProgramId, fragment);
    glLinkProgram(ProgramId);
    checkCompileErrors(ProgramId, "PROGRAM");

    // Attached, they live on inside the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

void Shader::use() const { glUseProgram(ProgramId); }

void Shader::setInt(const std::string& name, int value) const {
    glUniform1i(glGetUniformLocation(ProgramId, name.c_str()), value);
}

void Shader::setMat4(const std::string& name, const glm::mat4& mat) const {
    glUniformMatrix4fv(glGetUniformLocation(ProgramId, name.c_str()), 1, GL_FALSE, glm::value_ptr(mat));
}

void Shader::checkCompileErrors(unsigned int object, std::string type) const {
    int success = 0;
    char infoLog[1024] = "";  // stays a string even if the driver writes nothing
    const char* lead = nullptr;
    if (type != "PROGRAM") {
        glGetShaderiv(object, GL_COMPILE_STATUS, &success);
        if (success) return;
        glGetShaderInfoLog(object, 1024, nullptr, infoLog);
        lead = "ERROR::SHADER_COMPILATION_ERROR of type: ";
    } else {
        glGetProgramiv(object, GL_LINK_STATUS, &success);
        if (success) return;
        glGetProgramInfoLog(object, 1024, nullptr, infoLog);
        lead = "ERROR::PROGRAM_LINKING_ERROR of type: ";
    }
    std::cout << lead << type << "\n"
              << infoLog << "\n -- --------------------------------------------------- -- " << std::endl;
}
