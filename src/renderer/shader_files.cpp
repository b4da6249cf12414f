#include "renderer/shader_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modframe/aml.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"
#include "renderer/render_thread/renderer_host.h"

namespace {

struct StageTags {
    const char* start;
    const char* end;
    const char* name; // as the missing-tag line names the stage
};

const StageTags& TagsOf(ShaderStage stage)
{
    static const StageTags vertex = {"VERTEX_START", "VERTEX_END", "vertex"};
    static const StageTags fragment = {"FRAGMENT_START", "FRAGMENT_END", "fragment"};
    return stage == ShaderStage::Vertex ? vertex : fragment;
}

// No shader pack comes near this; a larger file is not a shader file.
constexpr off_t kMaxShaderFileBytes = 1 << 20;

// The whole file in a fresh NUL-terminated buffer; null when it cannot be opened or read, or is
// not a regular file of at most kMaxShaderFileBytes (a directory or a device has no size to take).
char* ReadWholeFile(const char* fileName)
{
    char path[256];
    // A path that does not fit would open some other file if cut.
    const int length = snprintf(path, sizeof path, "%s%s%s", aml->GetDataFolder(), "shaders/", fileName);
    // Without waiting, so that a FIFO cannot hold the game before it is refused.
    const int descriptor = length >= 0 && static_cast<size_t>(length) < sizeof path
        ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)
        : -1;
    FILE* file = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
    if (file == nullptr && descriptor >= 0) close(descriptor);
    struct stat info = {};
    char* buffer = nullptr;
    if (file != nullptr && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size <= kMaxShaderFileBytes) {
        const auto size = static_cast<size_t>(info.st_size);
        // Zeroed, so a short read still leaves a NUL-bounded text; the count read is not examined.
        buffer = static_cast<char*>(calloc(size + 1, 1));
        if (buffer != nullptr) fread(buffer, 1, size, file);
    }
    if (file != nullptr) fclose(file);
    if (buffer == nullptr) logline::ShaderFileNotOpened(fileName);
    return buffer;
}

} // namespace

ShaderSection ReadShaderSection(const char* fileName, ShaderStage stage)
{
    char* buffer = ReadWholeFile(fileName);
    if (buffer == nullptr) return {nullptr, nullptr};
    const StageTags& tags = TagsOf(stage);
    char* start = strstr(buffer, tags.start);
    // The end tag is searched from the start tag on, so an end tag before it does not count.
    char* end = start != nullptr ? strstr(start, tags.end) : nullptr;
    if (end == nullptr) {
        logline::ShaderTagMissing(start == nullptr ? tags.start : tags.end, tags.name, fileName);
        free(buffer);
        return {nullptr, nullptr};
    }
    *end = '\0';
    return {buffer, start + strlen(tags.start)};
}

CustomShaderHandle CompileEffectShader(const char* fileName)
{
    logline::Compiling(fileName);
    const ShaderSection fragment = ReadShaderSection(fileName, ShaderStage::Fragment);
    const ShaderSection vertex = ReadShaderSection(fileName, ShaderStage::Vertex);
    // The host is given no missing text: the program is left absent and its passes are skipped.
    if (fragment.text == nullptr || vertex.text == nullptr) {
        free(fragment.buffer);
        free(vertex.buffer);
        return nullptr;
    }
    // The host keeps both texts for the life of the process.
    return RendererHost.emu_CustomShaderCreate(fragment.text, vertex.text);
}
