// A GL that records the calls the mod makes, for unit tests; queries answer from settable values.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace recgl {

struct Call {
    std::string name;
    std::vector<int64_t> args;
    bool operator==(const Call& other) const { return name == other.name && args == other.args; }
};
// As a failing expectation shows it: glViewport(0, 0, 16, 8).
void PrintTo(const Call& call, std::ostream* out);

std::vector<Call>& Calls();
void Reset();

// Answers of the queries.
extern int32_t viewport[4];
extern int32_t currentProgram;
extern float maxAnisotropy;
extern const char* version;
// What glGetString answers for GL_EXTENSIONS: none by default.
extern const char* extensions;
// Framebuffer bindings that GL_DRAW_FRAMEBUFFER_BINDING and GL_READ_FRAMEBUFFER_BINDING answer.
extern int32_t drawFramebuffer;
extern int32_t readFramebuffer;
// What glCheckFramebufferStatus answers; glGen* hand out names counting up from nextName, or 0
// while failGen is set.
extern uint32_t framebufferStatus;
extern uint32_t nextName;
extern bool failGen;
// What glGetProgramiv answers for GL_LINK_STATUS; programs have no shaders attached.
extern bool programLinks;
// What GL_MAX_TEXTURE_SIZE answers.
extern int32_t maxTextureSize;
// Uniform locations by (program, name); absent names answer -1.
extern std::map<std::pair<uint32_t, std::string>, int32_t> uniformLocations;

} // namespace recgl
