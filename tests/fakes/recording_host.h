// A recording stand-in of the host's shader and drawing functions and of its render queue, for
// unit tests: host calls and the mod's packets land in one ordered list of events.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_layout.h"
#include "host/render_channel.h"
#include "renderer/render_thread/render_commands.h"

namespace rechost {

struct Event {
    std::string call;               // the host function's name, or "packet"
    const void* handle = nullptr;   // emu_CustomShaderSet, emu_CustomShaderUniform
    std::vector<int64_t> words;     // integer arguments; a packet's type and five argument words
    std::vector<float> values;      // the floats a uniform call passed, as many as its count
    std::vector<std::string> texts; // emu_CustomShaderCreate: fragment text, vertex text

    bool operator==(const Event& other) const
    {
        return call == other.call && handle == other.handle && words == other.words &&
            values == other.values && texts == other.texts;
    }
};
void PrintTo(const Event& event, std::ostream* out);

// Points the host symbols at the recording functions and an empty queue, and forgets all events.
// The screen is 1280 x 720, no cutscene runs, the day/night balance is 0.
void Install();
std::vector<Event>& Events();
// Called after each event is recorded, so a test can change the world in the middle of a pass.
extern std::function<void(const Event&)> onEvent;

extern RsGlobalView screen;
extern uint8_t cutsceneRunning;
extern float dayNightBalance;

// A handle as emu_CustomShaderCreate gives it, whose record holds `programName`. Kept for the
// life of the test program. emu_CustomShaderCreate names its programs from 100 on.
CustomShaderHandle MakeProgram(int32_t programName);
ShaderRecordView& RecordOf(CustomShaderHandle handle);

// Expected events.
Event Packet(
    RenderCommandType type, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0);
Event ShaderSet(const void* handle);
Event Uniform(const void* handle, unsigned int slot, std::vector<float> values);
Event Call(const char* name, std::initializer_list<int64_t> words = {});
Event Create(const std::string& fragmentText, const std::string& vertexText);

// Builds an expected sequence.
class Sequence {
public:
    Sequence& Add(const Event& event);
    Sequence& Add(const std::vector<Event>& events);
    Sequence& Bind(int32_t texture) { return Add(Packet(BindTexture, texture)); }
    Sequence& Unit(int32_t unitEnum) { return Add(Packet(ActiveTexture, unitEnum)); }
    Sequence& Copy() { return Add(Packet(CopyScreen)); }
    Sequence& Capture() { return Bind(65450).Copy(); }
    Sequence& Set(const void* handle) { return Add(ShaderSet(handle)); }
    Sequence& Clear() { return Add(ShaderSet(nullptr)); }
    Sequence& Uniform(const void* handle, unsigned int slot, std::vector<float> values);
    // emu_glBegin(5), SetTargetCoords(true), emu_glEnd().
    Sequence& Quad();
    operator const std::vector<Event>&() const { return events; }

    std::vector<Event> events;
};

} // namespace rechost
