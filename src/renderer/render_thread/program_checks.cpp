/*
 * Asks GL whether a program's stages compiled and it linked, and stores the verdict at its place
 * in a table, which IsCheckedProgram searches by handle.
 */
#include "renderer/render_thread/program_checks.h"

#include "modframe/gles.h"

CheckedProgram CheckedPrograms[kCheckedProgramCount];

void CheckProgramStatus(int32_t place)
{
    if (place < 0 || place >= kCheckedProgramCount) return;
    const CustomShaderHandle program = CheckedPrograms[place].program.load(std::memory_order_acquire);
    if (program == nullptr) return;
    const GLuint name = static_cast<GLuint>(ShaderRecordOf(program)->program);
    GLint linked = 0;
    // A program without a GL name skips the queries, so linked stays 0 and the verdict is Broken.
    if (name != 0) glGetProgramiv(name, GL_LINK_STATUS, &linked);
    GLuint shaders[2] = {};
    GLsizei shaderCount = 0;
    if (name != 0) glGetAttachedShaders(name, 2, &shaderCount, shaders);
    bool compiled = true;
    for (GLsizei shader = 0; shader < shaderCount; ++shader) {
        GLint status = 0;
        glGetShaderiv(shaders[shader], GL_COMPILE_STATUS, &status);
        // One failed stage is enough: statuses 1 and 0 give Broken even if linked is 1.
        compiled = compiled && status != 0;
    }
    CheckedPrograms[place].check.store(linked != 0 && compiled ? Usable : Broken, std::memory_order_release);
}

bool IsCheckedProgram(CustomShaderHandle program)
{
    for (const CheckedProgram& checked : CheckedPrograms) {
        if (checked.program.load(std::memory_order_acquire) == program) return true;
    }
    return false;
}
