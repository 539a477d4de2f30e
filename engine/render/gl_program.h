#pragma once
// A linked GLSL program. Shaders are written in GLSL 330 kept to what GLES 3.0 also accepts, so
// a phone port only swaps the version line.
#include <string>

namespace engine {

class GlProgram {
public:
    // Compiles and links; throws std::runtime_error carrying the driver's log on failure.
    // `defines` goes right after the version line of both stages ("#define X\n" lines).
    GlProgram(std::string name, const char* vertexSource, const char* fragmentSource,
              const char* defines = "");
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    unsigned Id() const { return id; }
    // -1 when the program has no such uniform (the driver may drop unused ones).
    int Uniform(const char* uniformName) const;

private:
    std::string name;
    unsigned id = 0;
};

}  // namespace engine
