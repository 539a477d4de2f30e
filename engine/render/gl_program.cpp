#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

#include <stdexcept>
#include <utility>

namespace engine {
namespace {

// One set of sources for both: WebGL 2 speaks GLSL ES 3.00, whose floats need a precision.
#ifdef __EMSCRIPTEN__
constexpr const char* VersionLine = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr const char* VersionLine = "#version 330 core\n";
#endif

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero, and a length of 0 means no log; one byte is kept
    // even then.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text;
}

GLuint Compile(const std::string& name, GLenum stage, const char* defines, const char* source) {
    const GLuint shader = glCreateShader(stage);
    // GLSL wants the version line ahead of any define, so the three pieces are joined in this
    // order. Null lengths below mean each piece ends at its zero.
    const char* parts[] = {VersionLine, defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        throw std::runtime_error("shader " + name +
                                 (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(std::string programName, const char* vertexSource, const char* fragmentSource,
                     const char* defines)
    : name(std::move(programName)) {
    const GLuint vertex = Compile(name, GL_VERTEX_SHADER, defines, vertexSource);
    GLuint fragment = 0;
    try {
        fragment = Compile(name, GL_FRAGMENT_SHADER, defines, fragmentSource);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(id, length, nullptr, log.data());
        glDeleteProgram(id);
        throw std::runtime_error("shader " + name + " does not link: " + log);
    }
}

GlProgram::~GlProgram() {
    glDeleteProgram(id);
}

int GlProgram::Uniform(const char* uniformName) const {
    return glGetUniformLocation(id, uniformName);
}

}  // namespace engine
