/*
 * Plays the host for renderer tests and keeps one ordered list of what the mod asks of it. Install
 * points ChannelHost and RendererHost at the functions here; direct host calls are recorded at
 * once, and Process turns each pushed packet into an event of the same list. The builders such as
 * Packet, ShaderSet and Uniform make the recorded events too, so an expected list chained with
 * Sequence has the same layout.
 */
#include "recording_host.h"

#include <deque>

#include "renderer/render_thread/renderer_host.h"

namespace rechost {

RsGlobalView screen{};
uint8_t cutsceneRunning = 0;
float dayNightBalance = 0.0f;
std::function<void(const Event&)> onEvent;

namespace {

std::vector<Event> events;

// A handle points at recordAddress, which in turn holds the address of record, so reaching the
// record takes two steps.
struct Program {
    uint32_t recordAddress; // the handle's first word
    ShaderRecordView record;
};
std::deque<Program> programs; // stable addresses
int32_t nextProgramName = 100;

// The queue object lives here; the mod finds it through `renderQueue`.
struct Queue {
    RenderQueueView view;
    uint32_t buffer[64];
};
Queue queue;
uint32_t queueObject = 0;

// Addresses are kept in 32-bit words, so one can be turned back into a pointer only where pointers
// are that wide.
uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

void Record(Event event)
{
    // The event is stored before the callback runs, so the callback finds it last in the list. It
    // gets a reference into the vector: if it causes another event, the vector may reallocate and
    // the reference must not be used afterwards.
    events.push_back(std::move(event));
    if (onEvent) onEvent(events.back());
}

void NoMutex(void*) { }

// With no render thread of its own the host runs the queue right after each push: the packet
// just written is taken out, in order with the host calls.
void Process(void*)
{
    // The cursor stands just past the packet, so one packet size back is its start: word 0 is the
    // command number, word 1 the type and words 2 to 6 the arguments. Only this last packet is
    // read, so Process has to run once for each push.
    const uint32_t* packet = HostPointer<uint32_t>(queue.view.cursor - sizeof(RenderCommand));
    Event event = Packet(static_cast<RenderCommandType>(packet[1]), static_cast<int32_t>(packet[2]),
        static_cast<int32_t>(packet[3]), static_cast<int32_t>(packet[4]), static_cast<int32_t>(packet[5]),
        static_cast<int32_t>(packet[6]));
    // A wrong number changes the event's name, so it cannot equal an expected "packet" event.
    if (packet[0] != kModCommandNumber) event.call = "packet with command " + std::to_string(packet[0]);
    // Rewinding keeps the small buffer from filling up. It comes before Record so that a push made
    // from onEvent starts at the front again.
    queue.view.cursor = Address(queue.buffer);
    Record(std::move(event));
}
void Flush(void*) { Record(Call("RenderQueue::Flush")); }

void CustomShaderSet(CustomShaderHandle handle) { Record(ShaderSet(handle)); }
CustomShaderHandle CustomShaderCreate(const char* fragmentText, const char* vertexText)
{
    // Null texts are replaced first, because a std::string must not be built from a null pointer.
    // Creation succeeds for any text.
    Record(Create(
        fragmentText != nullptr ? fragmentText : "(null)", vertexText != nullptr ? vertexText : "(null)"));
    return MakeProgram(nextProgramName++);
}
void CustomShaderUniform(CustomShaderHandle handle, unsigned int slot, int count, float* values)
{
    // Copied during the call: the mod's arrays are short-lived.
    Record(Uniform(handle, slot, std::vector<float>(values, values + count)));
}
void GlBegin(unsigned int mode) { Record(Call("emu_glBegin", {mode})); }
void GlEnd() { Record(Call("emu_glEnd")); }
void TargetCoords(bool wholeTarget) { Record(Call("SetTargetCoords", {wholeTarget})); }
float DayNightBalance()
{
    Record(Call("GetDayNightBalance"));
    return dayNightBalance;
}

} // namespace

// Empty parts are left out: a uniform event for slot 2 with two values prints its name, the
// handle, "2 2" and then the values in brackets.
void PrintTo(const Event& event, std::ostream* out)
{
    *out << event.call;
    if (event.handle != nullptr) *out << " handle=" << event.handle;
    for (int64_t word : event.words) *out << " " << word;
    if (!event.values.empty()) {
        *out << " [";
        for (size_t i = 0; i < event.values.size(); ++i) *out << (i > 0 ? ", " : "") << event.values[i];
        *out << "]";
    }
    for (const std::string& text : event.texts) *out << " \"" << text << "\"";
}

// Must run before the mod's code uses the host, and again for each test that needs an empty list.
// Programs made earlier are kept, so old handles still point at live memory, though new programs
// count from 100 again and can repeat their names.
void Install()
{
    events.clear();
    onEvent = nullptr;
    screen = RsGlobalView{0, 1280, 720};
    cutsceneRunning = 0;
    dayNightBalance = 0.0f;
    nextProgramName = 100;

    queue.view = RenderQueueView{};
    queue.view.cursor = Address(queue.buffer);
    queue.view.position = queue.view.cursor;
    // The limit lies far beyond the 256 bytes of the buffer, which holds only because Process
    // rewinds the cursor after each packet.
    queue.view.limit = queue.view.cursor + 0x10000; // never near: no flush
    queue.view.hasRenderThread = 0;
    queueObject = Address(&queue.view);

    // renderQueue points at a word that holds the queue's address, not at the queue itself.
    ChannelHost.renderQueue = &queueObject;
    ChannelHost.OS_MutexObtain = NoMutex;
    ChannelHost.OS_MutexRelease = NoMutex;
    ChannelHost.RenderQueue_Process = Process;
    ChannelHost.RenderQueue_Flush = Flush;
    RendererHost.RsGlobal = &screen;
    RendererHost.CCutsceneMgr_ms_running = &cutsceneRunning;
    RendererHost.emu_CustomShaderSet = CustomShaderSet;
    RendererHost.emu_CustomShaderCreate = CustomShaderCreate;
    RendererHost.emu_CustomShaderUniform = CustomShaderUniform;
    RendererHost.emu_glBegin = GlBegin;
    RendererHost.emu_glEnd = GlEnd;
    RendererHost.SetTargetCoords = TargetCoords;
    RendererHost.GetDayNightBalance = DayNightBalance;
}

std::vector<Event>& Events() { return events; }

// Records no event, so a test can prepare a handle without a creation showing up in the list.
CustomShaderHandle MakeProgram(int32_t programName)
{
    Program& program = programs.emplace_back();
    program.record.program = programName;
    program.recordAddress = Address(&program.record);
    return &program.recordAddress;
}

ShaderRecordView& RecordOf(CustomShaderHandle handle) { return *ShaderRecordOf(handle); }

Event Packet(RenderCommandType type, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4)
{
    Event event;
    event.call = "packet";
    event.words = {type, a0, a1, a2, a3, a4};
    return event;
}

Event ShaderSet(const void* handle)
{
    Event event;
    event.call = "emu_CustomShaderSet";
    event.handle = handle;
    return event;
}

Event Uniform(const void* handle, unsigned int slot, std::vector<float> values)
{
    Event event;
    event.call = "emu_CustomShaderUniform";
    event.handle = handle;
    // The size is read before values is moved from on the next line; the other order would record
    // a count taken from a moved-from vector.
    event.words = {slot, static_cast<int64_t>(values.size())};
    event.values = std::move(values);
    return event;
}

Event Call(const char* name, std::initializer_list<int64_t> words)
{
    Event event;
    event.call = name;
    event.words = words;
    return event;
}

Event Create(const std::string& fragmentText, const std::string& vertexText)
{
    Event event;
    event.call = "emu_CustomShaderCreate";
    event.texts = {fragmentText, vertexText};
    return event;
}

Sequence& Sequence::Add(const Event& event)
{
    events.push_back(event);
    return *this;
}

Sequence& Sequence::Add(const std::vector<Event>& more)
{
    // The range must not come from this sequence's own events, which insert does not allow.
    events.insert(events.end(), more.begin(), more.end());
    return *this;
}

Sequence& Sequence::Uniform(const void* handle, unsigned int slot, std::vector<float> values)
{
    // The namespace is spelled out because the plain name would find this member instead of the
    // builder.
    return Add(rechost::Uniform(handle, slot, std::move(values)));
}

Sequence& Sequence::Quad()
{
    return Add(Call("emu_glBegin", {5})).Add(Call("SetTargetCoords", {1})).Add(Call("emu_glEnd"));
}

} // namespace rechost
