// A linked GLSL program with its uniform locations looked up by name once.
#pragma once

#include <string>

namespace platform {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the compiler's log in `error`.
    // `defines` (lines of #define) go after the version line into both stages.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
               const char* defines = "");
    void Release();

    unsigned Id() const { return m_Program; }
    // -1 when the program has no such active uniform.
    int Uniform(const char* name) const;

private:
    unsigned m_Program = 0;
};

}  // namespace platform
