/*
 * Tests both ends of the channel that carries render commands to the host's render thread, and the
 * decoder for Thumb call instructions. On the writing side, PushRenderCommand puts seven-word
 * packets into a queue held in memory, while fake host functions note when they are called. On the
 * reading side, DispatchRenderCommand is fed packets in the same layout and recgl records the GL
 * calls that result. The layout is a command number, an action type and five arguments, and both
 * sides must agree on it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_aml.h"
#include "host/build_check.h"
#include "host/host_symbols.h"
#include "host/render_channel.h"
#include "log_lines.h"
#include "modframe/gles.h"
#include "modframe/log.h"
#include "recording_gl.h"
#include "renderer/command_hooks.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/render_commands.h"
#include "test_files.h"

namespace {

// A host render queue in memory, with recording host functions around it.
struct FakeQueue {
    // The view stores addresses as 32-bit words, so the fixture relies on the buffer and the view
    // having addresses that fit in 32 bits.
    RenderQueueView view{};
    uint32_t buffer[4096] = {};
    // Holds the address of the view. The channel is given a pointer to this word and has to follow
    // it to reach the queue, which is why SetUp fills it in.
    uint32_t object = 0;
    std::vector<std::string> events;
};
// The host functions are plain function pointers with no room for a context argument, so they find
// the current test's queue through this global.
FakeQueue* queue = nullptr;

std::string CursorNote()
{
    // Gives the cursor's distance from the start of the buffer in words: after one packet of 28
    // bytes it reads 7.
    return std::to_string((queue->view.cursor - reinterpret_cast<uintptr_t>(queue->buffer)) / 4);
}
void Obtain(void* mutex)
{
    // The value SetUp stored in the view, which shows that the mutex handed over is the queue's
    // own.
    EXPECT_EQ(mutex, reinterpret_cast<void*>(0x5EED));
    queue->events.push_back("obtain@" + CursorNote());
}
void Release(void*) { queue->events.push_back("release"); }
void Process(void* q)
{
    EXPECT_EQ(q, &queue->view);
    queue->events.push_back("process");
}
void Flush(void* q)
{
    EXPECT_EQ(q, &queue->view);
    queue->events.push_back("flush");
}

class RenderChannel : public testing::Test {
protected:
    void SetUp() override
    {
        queue = &fake;
        fake.view.cursor = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fake.buffer));
        // Position and cursor start out together and the whole buffer counts as free. With a
        // render thread present and commitWithMutex left at zero, a push calls none of the host
        // functions unless a test changes these fields.
        fake.view.position = fake.view.cursor;
        fake.view.limit = fake.view.cursor + sizeof fake.buffer;
        fake.view.mutex = 0x5EED;
        fake.view.hasRenderThread = 1;
        fake.object = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&fake.view));
        ChannelHost.renderQueue = &fake.object;
        ChannelHost.OS_MutexObtain = Obtain;
        ChannelHost.OS_MutexRelease = Release;
        ChannelHost.RenderQueue_Process = Process;
        ChannelHost.RenderQueue_Flush = Flush;
    }
    std::vector<uint32_t> Packet(int index) const
    {
        return {fake.buffer + 7 * index, fake.buffer + 7 * index + 7};
    }

    FakeQueue fake;
};

TEST_F(RenderChannel, PushWritesSevenWordsAtTheCursor)
{
    // Arguments left out are written as zeros, so old buffer contents never reach the reader. A
    // negative argument keeps its bits: -1 is stored as 0xFFFFFFFF. Two packets move the cursor by
    // 2 * 28 = 56 bytes.
    PushRenderCommand(BindTexture, 65450);
    PushRenderCommand(ActiveTexture, 33994, -1, 2, 3, 4);
    EXPECT_THAT(Packet(0), testing::ElementsAre(29, 2, 65450, 0, 0, 0, 0));
    EXPECT_THAT(Packet(1), testing::ElementsAre(29, 1, 33994, 0xFFFFFFFFu, 2, 3, 4));
    EXPECT_EQ(fake.view.cursor, reinterpret_cast<uintptr_t>(fake.buffer) + 56);
    EXPECT_EQ(fake.view.lastCommand, 29u);
    // The push leaves the position word as it found it: publishing is the host's business.
    EXPECT_EQ(fake.view.position, reinterpret_cast<uintptr_t>(fake.buffer));
}

// Each field drives one rule: commitWithMutex adds obtain and release, a missing render thread
// adds process, and less than 1024 bytes of room adds flush.
struct PushRuleCase {
    const char* name;
    uint8_t hasRenderThread;
    uint8_t commitWithMutex;
    uint32_t roomLeft; // limit minus position
    std::vector<std::string> events;
};

class PushRules : public RenderChannel, public testing::WithParamInterface<PushRuleCase> { };

TEST_P(PushRules, TakeTheMutexOnlyForTheCommitThenProcessThenFlush)
{
    const PushRuleCase& c = GetParam();
    fake.view.hasRenderThread = c.hasRenderThread;
    fake.view.commitWithMutex = c.commitWithMutex;
    // Moves the limit alone; the real buffer stays large enough for the packet. Room is measured
    // from the position, not the cursor: with exactly 1024 left no flush follows, though the
    // cursor has by then advanced 28 bytes.
    fake.view.limit = fake.view.position + c.roomLeft;
    PushRenderCommand(CopyScreen);
    // "obtain@7": the packet and the cursor are written before the mutex is taken.
    EXPECT_EQ(fake.events, c.events);
}

// Process and flush come after release wherever they occur, so neither is called with the mutex
// held.
INSTANTIATE_TEST_SUITE_P(Rules, PushRules,
    testing::Values(PushRuleCase{"threaded", 1, 0, 4096, {}},
        PushRuleCase{"mutex", 1, 1, 4096, {"obtain@7", "release"}},
        PushRuleCase{"single_thread", 0, 0, 4096, {"process"}},
        PushRuleCase{"all", 0, 1, 4096, {"obtain@7", "release", "process"}},
        PushRuleCase{"room_exactly_1024", 1, 0, 1024, {}},
        PushRuleCase{"room_1023", 1, 1, 1023, {"obtain@7", "release", "flush"}},
        PushRuleCase{"room_1023_single", 0, 1, 1023, {"obtain@7", "release", "process", "flush"}}),
    [](const testing::TestParamInfo<PushRuleCase>& param) { return std::string(param.param.name); });

TEST_F(RenderChannel, EachHostViewportCallQueuesOneViewportPacket)
{
    OnRenderTargetViewport(3, 4, 640, 360);
    EXPECT_THAT(Packet(0), testing::ElementsAre(29, 0, 3, 4, 640, 360, 0));
    EXPECT_EQ(fake.view.cursor, reinterpret_cast<uintptr_t>(fake.buffer) + 28);
}

// Runs the dispatcher over packets as the host's render thread does: the command number is read
// by the host, the rest by the handler.
std::vector<char*> DispatchAll(std::vector<uint32_t>& words)
{
    std::vector<char*> stops;
    char* read = reinterpret_cast<char*>(words.data());
    char* end = read + words.size() * 4;
    while (read < end) {
        // Steps over the command number. The handler must then advance the pointer by the other 24
        // bytes itself, or the next round would start in the middle of a packet.
        read += 4;
        DispatchRenderCommand(read);
        stops.push_back(read);
    }
    return stops;
}

// Types 5, 13 and 0xFFFFFFFF lead to no GL call but must still be consumed in full, otherwise the
// packets behind them would be misread. The viewport after them proves that reading stays aligned.
// Of the seven packets, four produce calls, and spare arguments such as the 99 are ignored.
TEST(Dispatcher, CarriesOutEachActionAndConsumesTwentyFourBytes)
{
    recgl::Reset();
    std::vector<uint32_t> words = {
        29,
        Viewport,
        1,
        2,
        300,
        400,
        99, //
        29,
        ActiveTexture,
        33995,
        0,
        0,
        0,
        0, //
        29,
        BindTexture,
        65452,
        7,
        0,
        0,
        0, //
        29,
        5,
        1,
        2,
        3,
        4,
        5, //
        29,
        13, // the first type above the fast path's
        1,
        2,
        3,
        4,
        5, //
        29,
        0xFFFFFFFF,
        9,
        9,
        9,
        9,
        9, //
        29,
        Viewport,
        0,
        0,
        16,
        8,
        0,
    };
    const std::vector<char*> stops = DispatchAll(words);
    ASSERT_EQ(stops.size(), 7u);
    for (size_t i = 0; i < stops.size(); ++i)
        EXPECT_EQ(stops[i], reinterpret_cast<char*>(words.data() + 7 * (i + 1)));
    EXPECT_EQ(recgl::Calls(),
        (std::vector<recgl::Call>{{"glViewport", {1, 2, 300, 400}}, {"glActiveTexture", {33995}},
            {"glBindTexture", {GL_TEXTURE_2D, 65452}}, {"glViewport", {0, 0, 16, 8}}}));
}

// Each round dispatches two identical packets and adds one line. Changing the current program from
// 41 to 42 is what lets the second line through.
TEST(Dispatcher, LogProgramWritesOncePerProgram)
{
    const std::string folder = testfiles::MakeTempFolder();
    // The log folder has to be set before OpenLog, so that the file is created where the test
    // reads it back.
    fake_aml::SetLogFolder(folder.c_str());
    OpenLog(kLogFileName);
    std::vector<uint32_t> words = {29, LogProgram, 0, 0, 0, 0, 0, 29, LogProgram, 0, 0, 0, 0, 0};
    recgl::currentProgram = 41;
    DispatchAll(words);
    recgl::currentProgram = 42;
    DispatchAll(words);
    EXPECT_EQ(testfiles::ReadFile(folder + kLogFileName),
        testlog::Line(logtext::CurrentProgram, 41) + testlog::Line(logtext::CurrentProgram, 42));
}

// Two halfwords in memory order and the address of the first. The target is compared for calls
// only, so its value in the other cases plays no part.
struct ThumbCase {
    uint16_t first, second;
    uint32_t address;
    bool isCall;
    uint32_t target;
};

class ThumbCalls : public testing::TestWithParam<ThumbCase> { };

// Encodings as the GNU assembler produces them for armv7-a Thumb-2.
TEST_P(ThumbCalls, DecodeToTheirTargets)
{
    const ThumbCase& c = GetParam();
    uint32_t target = 0;
    EXPECT_EQ(DecodeThumbCall(c.first, c.second, c.address, &target), c.isCall);
    if (c.isCall) {
        EXPECT_EQ(target, c.target);
    }
}

// Offsets count from the instruction's address plus 4. The near forward bl has an offset of 0x1F8,
// so 0x1004 + 4 + 0x1F8 = 0x1200. For blx that base is first rounded down to a multiple of 4: at
// 0x1006 it is 0x100A, rounded to 0x1008, and the offset of -0x808 leads to 0x800. Without the
// rounding the result would be 0x802.
INSTANTIATE_TEST_SUITE_P(Encodings, ThumbCalls,
    testing::Values(ThumbCase{0xF344, 0xFB3A, 0x1000, true, 0x345678}, // bl, far forward
        ThumbCase{0xF000, 0xF8FC, 0x1004, true, 0x1200},               // bl, near forward
        ThumbCase{0xF7FF, 0xFC7E, 0x1000, true, 0x900},                // bl, backward
        ThumbCase{0xF344, 0xEB38, 0x1008, true, 0x34567C},             // blx to ARM code
        ThumbCase{0xF7FF, 0xEBFC, 0x1006, true, 0x800},                // blx from a halfword address
        ThumbCase{0xF000, 0xB800, 0x1000, false, 0},                   // b.w is no call
        ThumbCase{0x4770, 0xBF00, 0x1000, false, 0},                   // bx lr; nop
        ThumbCase{0xF344, 0xEB39, 0x1008, false, 0}));                 // blx with bit 0 set is undefined

} // namespace
