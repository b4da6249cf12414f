// Fuzzes the shader file reader: the input is written as a shader file into a data folder of its
// own, then each stage is read alone and both through CompileEffectShader. Each text must be what
// the file holds between the first start tag and the first end tag after it, as far as the first
// NUL byte, never holding the end tag, and it must lie inside a buffer of file size + 1 bytes
// that starts where the text's offset in the file says. The buffers are released here, since
// only the host would keep them.
#include <sanitizer/allocator_interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake_aml.h"
#include "fuzz_check.h"
#include "renderer/render_thread/renderer_host.h"
#include "renderer/shader_files.h"

namespace {

constexpr char kFileName[] = "fuzz.glsl";

std::string dataFolder; // ends with '/'
std::string shaderPath;

void RemoveDataFolder()
{
    unlink(shaderPath.c_str());
    rmdir((dataFolder + "shaders").c_str());
    rmdir(dataFolder.c_str());
}

// Where a stage's text stands in the file, by the format's rules; found is false when a tag is.
struct Section {
    bool found = false;
    size_t offset = 0;
    std::string text;
};

Section Expected(const std::string& file, ShaderStage stage)
{
    const bool vertex = stage == ShaderStage::Vertex;
    const std::string start = vertex ? "VERTEX_START" : "FRAGMENT_START";
    const std::string end = vertex ? "VERTEX_END" : "FRAGMENT_END";
    const std::string searchable(file.c_str()); // up to the first NUL
    const size_t startAt = searchable.find(start);
    if (startAt == std::string::npos) return {};
    const size_t endAt = searchable.find(end, startAt);
    if (endAt == std::string::npos) return {};
    const size_t textAt = startAt + start.size();
    return {true, textAt, searchable.substr(textAt, endAt - textAt)};
}

// Checks one returned text against the file and releases its buffer.
void CheckAndRelease(const char* text, const std::string& file, ShaderStage stage)
{
    const Section expected = Expected(file, stage);
    if (!expected.found) {
        FUZZ_CHECK(text == nullptr);
        return;
    }
    FUZZ_CHECK(text != nullptr);
    // The buffer begins `offset` bytes before the text; the allocator must know it by that start.
    const char* buffer = text - expected.offset;
    FUZZ_CHECK(__sanitizer_get_ownership(buffer));
    FUZZ_CHECK(__sanitizer_get_allocated_size(buffer) == file.size() + 1);
    FUZZ_CHECK(text == expected.text);
    FUZZ_CHECK(strstr(text, stage == ShaderStage::Vertex ? "VERTEX_END" : "FRAGMENT_END") == nullptr);
    free(const_cast<char*>(buffer));
}

struct Created {
    int calls = 0;
    const char* fragment = nullptr;
    const char* vertex = nullptr;
} created;
int handleRecord = 0;

CustomShaderHandle CreateShader(const char* fragmentText, const char* vertexText)
{
    ++created.calls;
    created.fragment = fragmentText;
    created.vertex = vertexText;
    return &handleRecord;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* temporary = getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
        "/lumenvista-fuzz-shaders-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        perror("mkdtemp");
        abort();
    }
    dataFolder = pattern + "/";
    mkdir((dataFolder + "shaders").c_str(), 0700);
    shaderPath = dataFolder + "shaders/" + kFileName;
    atexit(RemoveDataFolder);
    fake_aml::SetDataFolder(dataFolder.c_str());
    RendererHost.emu_CustomShaderCreate = CreateShader;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    FILE* out = fopen(shaderPath.c_str(), "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(fwrite(file.data(), 1, file.size(), out) == file.size());
    FUZZ_CHECK(fclose(out) == 0);

    for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Fragment})
        CheckAndRelease(ReadShaderSection(kFileName, stage).text, file, stage);

    // Both texts go to the host, fragment first; with either missing the host is not called.
    created = {};
    const CustomShaderHandle handle = CompileEffectShader(kFileName);
    const bool complete =
        Expected(file, ShaderStage::Vertex).found && Expected(file, ShaderStage::Fragment).found;
    FUZZ_CHECK(created.calls == (complete ? 1 : 0));
    FUZZ_CHECK(handle == (complete ? &handleRecord : nullptr));
    if (complete) {
        CheckAndRelease(created.fragment, file, ShaderStage::Fragment);
        CheckAndRelease(created.vertex, file, ShaderStage::Vertex);
    }
    return 0;
}
