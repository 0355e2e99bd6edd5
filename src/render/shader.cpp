#include "render/shader.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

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
        std::stringstream vertexStream;
        std::stringstream fragmentStream;
        vertexStream << vertexFile.rdbuf();
        fragmentStream << fragmentFile.rdbuf();
        vertexFile.close();
        fragmentFile.close();
        vertexCode = vertexStream.str();
        fragmentCode = fragmentStream.str();
    } catch (const std::ifstream::failure& e) {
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

void Shader::use() { glUseProgram(ProgramId); }

void Shader::setInt(const std::string& name, int value) const {
    glUniform1i(glGetUniformLocation(ProgramId, name.c_str()), value);
}

void Shader::setMat4(const std::string& name, const glm::mat4& mat) const {
    glUniformMatrix4fv(glGetUniformLocation(ProgramId, name.c_str()), 1, GL_FALSE, glm::value_ptr(mat));
}

void Shader::checkCompileErrors(unsigned int object, std::string type) {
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
