#include "render/shader.h"

#include <cstdio>
#include <ios>
#include <iostream>
#include <memory>
#include <new>
#include <utility>

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/platform.h"

// No GLSL source comes near this; a path naming something larger (a huge file) is reported like an
// unreadable file instead of being held in memory.
static constexpr std::size_t kMaxSourceBytes = 16u << 20;

// The text of an ifstream's failed open, which these reports have always carried.
static const char* const kUnreadable = "basic_ios::clear";

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// A regular file only (openRegularFile): a FIFO, a device or a directory is refused without waiting on it.
static File openSource(const char* path) {
    File file(openRegularFile(path));
    if (!file) throw std::ios_base::failure(kUnreadable);
    return file;
}

// The whole file, up to kMaxSourceBytes.
static std::string readSource(std::FILE* file) {
    std::string text;
    char chunk[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (text.size() + n > kMaxSourceBytes) throw std::ios_base::failure("shader source larger than 16 MiB");
        text.append(chunk, n);
    }
    if (std::ferror(file) != 0) throw std::ios_base::failure(kUnreadable);
    return text;
}

Shader::Shader(const char* vertexPath, const char* fragmentPath) {
    std::string vertexCode;
    std::string fragmentCode;
    const char* reading = vertexPath;  // the file a failure is named after
    try {
        const File vertexFile = openSource(vertexPath);
        reading = fragmentPath;
        const File fragmentFile = openSource(fragmentPath);
        reading = vertexPath;
        std::string vertexText = readSource(vertexFile.get());
        reading = fragmentPath;
        std::string fragmentText = readSource(fragmentFile.get());
        vertexCode = std::move(vertexText);
        fragmentCode = std::move(fragmentText);
    } catch (const std::ios_base::failure& e) {
        std::cout << "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " << e.what() << std::endl;
        reportUnreadableAsset(reading);
    } catch (const std::bad_alloc& e) {  // the memory for a source ran out: the same, as a failed read
        std::cout << "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " << e.what() << std::endl;
        reportUnreadableAsset(reading);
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
