// Every line the mod writes, by id: the one home of the texts, for the mod's code, for the tests
// that expect a line and for the README's table of the log (a test checks that it lists each).
// Each line is written by its function here, logline::<id>(arguments of its format), with the
// writer of its kind.
#pragma once

#include "modframe/log.h"

// X(id, kind, format); kind: Plain, Info, InfoOnce, Error or ErrorOnce.
#define LV_LOG_LINES(X)                                                                                      \
    X(Title, Plain, "%s v%s")                                                                                \
    X(Author, Plain, "By %s\n")                                                                              \
    X(NoConfigInterface, Error,                                                                              \
        "The loader offers no \"AMLConfig\" interface: settings cannot be read or saved")                    \
    X(HostSymbolNotFound, ErrorOnce, "Host symbol not found: %s")                                            \
    X(RenderChannelLeftOut, Error,                                                                           \
        "Render channel left out: the host lacks a symbol it needs; effects are off")                        \
    X(OtherHostBuild, Error, "Host library is not the build this mod was made for (%s); effects are off")    \
    X(RendererLeftOut, Error, "Renderer left out: effects are off")                                          \
    X(CurrentProgram, InfoOnce, "CurrentProg: %d")                                                           \
    X(GlesVersion, Info, "GLES version: %s")                                                                 \
    X(MaxAnisotropy, Info, "Max Aniso: %f")                                                                  \
    X(Compiling, Info, "Compiling %s")                                                                       \
    X(ShaderFileNotOpened, Error, "Failed to open shader file: %s")                                          \
    X(ShaderTagMissing, Error, "Missing %s tag in %s shader file: %s")                                       \
    X(CompileFailed, ErrorOnce, "Failed to Compile Shader")                                                  \
    X(DriverMessage, Plain, "%s")                                                                            \
    X(SpeedBlurLeftOut, Error, "Speed blur left out: the host lacks a symbol it needs")                      \
    X(SpeedBlurOtherBuild, Error,                                                                            \
        "Speed blur left out: the host library is not the build this mod was made for")                      \
    X(SettingNotBound, Error, "Setting not bound: %s/%s")                                                    \
    X(SettingOutOfBounds, Error, "Setting out of bounds: %s/%s = %s; %d is used (%d to %d)")                 \
    X(MenuLeftOut, Error, "Settings menu left out: the host or the settings store lacks what it needs")      \
    X(FastPathProgramMissing, Error,                                                                         \
        "Fast path left out: %s could not be used; the effects run as designed")                             \
    X(FastPathTargetsMissing, Error,                                                                         \
        "Fast path left out: its %dx%d textures could not be made; the effects run as designed")

#define LV_LOG_WRITER_Plain Log
#define LV_LOG_WRITER_Info LogInfo
#define LV_LOG_WRITER_InfoOnce LogInfoOnce
#define LV_LOG_WRITER_Error LogError
#define LV_LOG_WRITER_ErrorOnce LogErrorOnce

namespace logtext {

enum class LogKind { Plain, Info, InfoOnce, Error, ErrorOnce };

// What the writer of a kind puts before the text.
constexpr const char* PrefixOf(LogKind kind)
{
    if (kind == LogKind::Info || kind == LogKind::InfoOnce) return kInfoPrefix;
    if (kind == LogKind::Error || kind == LogKind::ErrorOnce) return kErrorPrefix;
    return "";
}

// The formats as arrays, so that the compiler checks every call's arguments against them.
#define LV_LOG_FORMAT(id, kind, format) inline constexpr char k##id[] = format;
LV_LOG_LINES(LV_LOG_FORMAT)
#undef LV_LOG_FORMAT

struct LogLine {
    const char* id;
    const char* prefix;
    const char* format;
};
#define LV_LOG_LINE(id, kind, format) inline constexpr LogLine id = {#id, PrefixOf(LogKind::kind), k##id};
LV_LOG_LINES(LV_LOG_LINE)
#undef LV_LOG_LINE

#define LV_LOG_ROW(id, kind, format) id,
inline constexpr LogLine kAllLines[] = {LV_LOG_LINES(LV_LOG_ROW)};
#undef LV_LOG_ROW

} // namespace logtext

namespace logline {

#define LV_LOG_FUNCTION(id, kind, format)                                                                    \
    template <typename... Args> void id(Args... args) { LV_LOG_WRITER_##kind(logtext::k##id, args...); }
LV_LOG_LINES(LV_LOG_FUNCTION)
#undef LV_LOG_FUNCTION

} // namespace logline
