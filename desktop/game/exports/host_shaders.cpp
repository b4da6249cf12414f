// The game's custom shaders and immediate-mode drawing: game-thread senders that queue their
// work, the queue-thread handlers, and the shader records the mods read and write.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exports/host_internal.h"
#include "exports/host_symbols.h"
#include "exports/image_region.h"
#include "gl/gl_shaders.h"
#include "gl_program.h"
#include "queue/render_queue.h"
#include "queue/render_thread.h"

namespace {

// A uniform set through emu_CustomShaderUniform, applied at the next draw with its program.
struct UniformSlot {
    int32_t count;
    int32_t location; // -1: not in the program
    float values[4];
    int32_t pending;
};

constexpr unsigned kSlotCount = 35;

// The shader record: uniform slot n at byte 28·n, the GL program name at byte 1000.
struct ShaderRecord {
    UniformSlot slots[kSlotCount];
    unsigned char reserved[20];
    int32_t program;
};
static_assert(sizeof(UniformSlot) == 28 && offsetof(ShaderRecord, slots[1].location) == 32);
static_assert(offsetof(ShaderRecord, program) == 1000);

// What a custom shader handle points at: its first word is the record's address.
struct CustomShaderHandle {
    ShaderRecord* record;
};

struct CustomShader {
    CustomShaderHandle handle;
    ShaderRecord record;
    std::string vertexSource, fragmentSource;
};

// Game thread; kept for the life of the process, as the mods keep the handles.
std::vector<std::unique_ptr<CustomShader>> shaders;
// Queue thread: the record selected last, null for the game's own program.
ShaderRecord* currentRecord = nullptr;
std::atomic<uint32_t> shaderFailures{0};

struct UniformPayload {
    CustomShaderHandle* handle;
    uint32_t slot;
    int32_t count;
    float values[4];
};

constexpr int kMaxImmediateVertices = 16;

struct ImmediatePayload {
    uint32_t mode;
    uint32_t count;
    ImmediateVertex vertices[kMaxImmediateVertices];
};

// Game thread: the primitive between emu_glBegin and emu_glEnd.
ImmediatePayload immediate{};

void ApplyPendingUniforms(ShaderRecord& record)
{
    for (UniformSlot& slot : record.slots) {
        if (slot.pending == 0 || slot.location == -1) continue;
        GlSetUniform(slot.location, slot.count, slot.values);
        slot.pending = 0;
    }
}

} // namespace

void* emu_CustomShaderCreate(const char* fragmentSource, const char* vertexSource)
{
    auto shader = std::make_unique<CustomShader>();
    shader->handle.record = &shader->record;
    for (UniformSlot& slot : shader->record.slots) slot.location = -1;
    shader->vertexSource = vertexSource != nullptr ? vertexSource : "";
    shader->fragmentSource = fragmentSource != nullptr ? fragmentSource : "";
    CustomShader* created = shader.get();
    shaders.push_back(std::move(shader));
    QueueCommand(kCommandShaderCreate, &created, sizeof created);
    return &created->handle;
}

void RQ_Command_rqShaderCreate(char*& readPointer)
{
    assert(OnQueueThread());
    CustomShader* shader = ReadPayload<CustomShader*>(readPointer);
    shader->record.program = static_cast<int32_t>(GlBuildProgram(shader->vertexSource.c_str(),
        shader->fragmentSource.c_str(), StoredCallee<void (*)(const char*)>(kShaderFailureCallSite)));
}

namespace {

// A program built again from new sources, asked for through the control API between frames and
// built on the queue thread; the game thread reads the outcome once the frame is done.
struct ShaderReplacement {
    CustomShader* shader = nullptr; // null: only built, to see whether it builds
    std::string vertexSource, fragmentSource;
    int outcome = -1;    // 1 replaced, 0 failed
    std::string failure; // the first failed step and the driver's info log: "fragment: 0:3(1): ..."
};
// Those asked for since the outcome was last taken, in the order asked.
std::vector<std::unique_ptr<ShaderReplacement>> replacements;

void AskForBuild(CustomShader* shader, const char* vertexSource, const char* fragmentSource)
{
    auto replacement = std::make_unique<ShaderReplacement>();
    replacement->shader = shader;
    replacement->vertexSource = vertexSource;
    replacement->fragmentSource = fragmentSource;
    ShaderReplacement* request = replacement.get();
    replacements.push_back(std::move(replacement));
    QueueCommand(kCommandShaderReplace, &request, sizeof request);
}

} // namespace

bool GameStandInReplaceShader(int index, const char* vertexSource, const char* fragmentSource)
{
    if (index < 0 || static_cast<size_t>(index) >= shaders.size() || vertexSource == nullptr ||
        fragmentSource == nullptr)
        return false;
    AskForBuild(shaders[static_cast<size_t>(index)].get(), vertexSource, fragmentSource);
    return true;
}

bool GameStandInTryShader(const char* vertexSource, const char* fragmentSource)
{
    if (vertexSource == nullptr || fragmentSource == nullptr) return false;
    AskForBuild(nullptr, vertexSource, fragmentSource);
    return true;
}

int GameStandInShaderReplaced(char* failure, int capacity)
{
    if (replacements.empty()) return -1;
    for (const auto& replacement : replacements)
        if (replacement->outcome < 0) return -1;
    const auto failed = std::find_if(replacements.begin(), replacements.end(),
        [](const auto& replacement) { return replacement->outcome == 0; });
    if (failed != replacements.end() && failure != nullptr && capacity > 0)
        snprintf(failure, static_cast<size_t>(capacity), "%s", (*failed)->failure.c_str());
    const int outcome = failed == replacements.end() ? 1 : 0;
    replacements.clear();
    return outcome;
}

int GameStandInShaderIndex(const void* handle)
{
    for (size_t index = 0; index < shaders.size(); ++index)
        if (&shaders[index]->handle == handle) return static_cast<int>(index);
    return -1;
}

// The new program takes the old one's place in the record, with its uniforms' values and the
// slots' locations carried over by name, so that the mod, which set them up once, draws on with
// it. A failed build leaves the old program in place. The old program is kept: the mod may still
// know its name. A program only tried is deleted.
void RQ_Command_rqShaderReplace(char*& readPointer)
{
    assert(OnQueueThread());
    ShaderReplacement* request = ReadPayload<ShaderReplacement*>(readPointer);
    std::string failure;
    const uint32_t program = BuildGlProgram(request->vertexSource.c_str(), request->fragmentSource.c_str(),
        [&failure](const char* step, const char* infoLog) {
            if (failure.empty()) failure = std::string(step) + ": " + infoLog;
        });
    if (request->shader == nullptr) {
        GlDeleteProgram(program);
    } else if (failure.empty()) {
        ShaderRecord& record = request->shader->record;
        const auto old = static_cast<uint32_t>(record.program);
        GlCarryUniforms(old, program);
        for (UniformSlot& slot : record.slots)
            if (slot.location != -1) slot.location = GlUniformLocationIn(old, slot.location, program);
        record.program = static_cast<int32_t>(program);
        request->shader->vertexSource = request->vertexSource;
        request->shader->fragmentSource = request->fragmentSource;
    }
    request->failure = failure;
    request->outcome = failure.empty() ? 1 : 0;
}

void ReportShaderFailure(const char* infoLog)
{
    shaderFailures.fetch_add(1, std::memory_order_relaxed);
    fprintf(stderr, "libGTASA.so: shader failed: %s\n", infoLog);
}

void emu_CustomShaderSet(void* handle) { QueueCommand(kCommandShaderSelect, &handle, sizeof handle); }

#ifdef GAME_STANDIN_OTHER_BUILD
// This build's frame calls the shader reset through a function of its own.
void SetFrameShader(void* handle) { emu_CustomShaderSet(handle); }
#endif

// A null handle goes back to the game's own shading; a custom shader is selected through the
// code pointer, with the address of its handle.
void RQ_Command_rqShaderSelect(char*& readPointer)
{
    assert(OnQueueThread());
    void* handle = ReadPayload<void*>(readPointer);
    if (handle == nullptr) {
        currentRecord = nullptr;
        GlUseHostProgram();
        return;
    }
    StoredCallee<void (*)(void*)>(kShaderSelectPointer)(&handle);
}

void SelectCustomShader(void* handleAddress)
{
    assert(OnQueueThread());
    currentRecord = (*static_cast<CustomShaderHandle* const*>(handleAddress))->record;
    GlUseProgram(static_cast<uint32_t>(currentRecord->program));
}

// The values are copied: callers pass short-lived arrays.
void emu_CustomShaderUniform(void* handle, unsigned int slot, int count, float* values)
{
    UniformPayload payload{static_cast<CustomShaderHandle*>(handle), slot, count, {}};
    if (values != nullptr && count >= 1 && count <= 4) {
        for (int i = 0; i < count; ++i) payload.values[i] = values[i];
    }
    QueueCommand(kCommandShaderUniform, &payload, sizeof payload);
}

void RQ_Command_rqShaderUniform(char*& readPointer)
{
    assert(OnQueueThread());
    const auto payload = ReadPayload<UniformPayload>(readPointer);
    if (payload.handle == nullptr || payload.slot >= kSlotCount || payload.count < 1 || payload.count > 4)
        return;
    UniformSlot& slot = payload.handle->record->slots[payload.slot];
    slot.count = payload.count;
    for (int i = 0; i < 4; ++i) slot.values[i] = payload.values[i];
    slot.pending = 1;
}

void emu_glBegin(unsigned int mode)
{
    immediate.mode = mode;
    immediate.count = 0;
}

// The current render target's corners as a triangle strip; bottomUp puts texture row 0 at the
// bottom, as GL lays out a render target.
void SetTargetCoords(bool bottomUp)
{
    const float bottomV = bottomUp ? 0.0f : 1.0f;
    const float topV = 1.0f - bottomV;
    const ImmediateVertex corners[4] = {
        {-1.0f, -1.0f, 0.0f, bottomV},
        {1.0f, -1.0f, 1.0f, bottomV},
        {-1.0f, 1.0f, 0.0f, topV},
        {1.0f, 1.0f, 1.0f, topV},
    };
    for (const ImmediateVertex& corner : corners) {
        if (immediate.count < kMaxImmediateVertices) immediate.vertices[immediate.count++] = corner;
    }
}

void emu_glEnd()
{
    const uint32_t size = offsetof(ImmediatePayload, vertices) + immediate.count * sizeof(ImmediateVertex);
    QueueCommand(kCommandImmediateDraw, &immediate, size);
    immediate.count = 0;
}

void RQ_Command_rqImmediateDraw(char*& readPointer)
{
    assert(OnQueueThread());
    ImmediatePayload payload;
    payload.mode = ReadPayload<uint32_t>(readPointer);
    payload.count = ReadPayload<uint32_t>(readPointer);
    const size_t size = payload.count * sizeof(ImmediateVertex);
    std::memcpy(payload.vertices, readPointer, size);
    readPointer += size;
    if (currentRecord != nullptr) ApplyPendingUniforms(*currentRecord);
    GlDrawImmediate(payload.mode, payload.vertices, static_cast<int>(payload.count));
}

uint32_t ShaderFailures() { return shaderFailures.load(std::memory_order_relaxed); }

void ResetShaderFailures() { shaderFailures.store(0, std::memory_order_relaxed); }
