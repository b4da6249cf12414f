// GPU timing: what the compositor queues while a frame is timed and while it is not, and what the
// render thread's timers do with GL_EXT_disjoint_timer_query (or without it) on the recording GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/render_channel.h"
#include "log_lines.h"
#include "recording_gl.h"
#include "recording_host.h"
#include "renderer/compositor.h"
#include "renderer/fast_path.h"
#include "renderer/frame_timing.h"
#include "renderer/passes.h"
#include "renderer/per_pixel.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/gpu_timers.h"
#include "settings/effect_settings.h"
#include "settings/gpu_figures.h"
#include "unit/renderer_support.h"

namespace {

using rechost::Event;
using rechost::Packet;

// The timer of an effect is numbered as its id in the effect table.
constexpr int Of(EffectId effect) { return static_cast<int>(effect); }

// The range test holds only while the timer packets' ids run without a gap from TimeFrame to
// StopTimers, with StartTimer between them. An id added inside that range would be taken for a
// timer packet too.
bool IsTimerPacket(const Event& event)
{
    return event.call == "packet" && event.words[0] >= TimeFrame && event.words[0] <= StopTimers;
}

bool IsQueryCall(const recgl::Call& call)
{
    // "Quer" matches the EXT query functions, whether they are called or looked up. glGetString
    // and glGetIntegerv also have uses unrelated to timing, so they count only with the one
    // argument the timers pass.
    return call.name.find("Quer") != std::string::npos || call.name.find("eglGetProcAddress") == 0 ||
        (call.name == "glGetString" && call.args == std::vector<int64_t>{GL_EXTENSIONS}) ||
        (call.name == "glGetIntegerv" && call.args == std::vector<int64_t>{GL_GPU_DISJOINT_EXT});
}

// Keeps the order of the calls and their repeats, so a test can compare the exact sequence. It
// covers everything recorded since recgl::Calls() was last cleared, which Frame() does not do.
std::vector<std::string> QueryCalls()
{
    std::vector<std::string> names;
    for (const recgl::Call& call : recgl::Calls()) {
        if (IsQueryCall(call)) names.push_back(call.name);
    }
    return names;
}

// Plays both threads in turn on the test's own thread: a frame is composed first, then its packets
// are run. What the render side publishes is therefore in place before the next frame is composed,
// and each test can count on that order.
class GpuTimersTest : public renderertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        renderertest::MakeAllPrograms();
        // The timers, the timed flag and the published figures are globals that outlive a test.
        // Without this reset a test would start with queries already found or with an earlier
        // test's average.
        GpuTimers = kNoGpuTimers;
        FrameTimed = false;
        PublishGpuFigures({});
        StatsPageShown = false;
        // Every combination of per-pixel effects gets a program, so whichever set a test switches
        // on has one to draw with.
        for (PixelEffectSet effects = 0; effects < kPixelEffectSets; ++effects)
            SetPixelProgram(effects, false, rechost::MakeProgram(111));
        SetBloomLayerProgram(rechost::MakeProgram(112));
        FastTargetsSize.store(PackedSize(1280, 720));
        FastPathFailed.store(false);
    }
    // Puts back what SetUp changed before the base fixture cleans up, so that tests of other
    // fixtures in the same program do not find these programs, sizes or figures.
    void TearDown() override
    {
        GpuTimers = kNoGpuTimers;
        FrameTimed = false;
        PublishGpuFigures({});
        StatsPageShown = false;
        for (PixelEffectSet effects = 0; effects < kPixelEffectSets; ++effects)
            SetPixelProgram(effects, false, nullptr);
        SetBloomLayerProgram(nullptr);
        FastTargetsSize.store(0);
        RendererTest::TearDown();
    }
    static void SwitchAllOn()
    {
        for (ConfigEntry* entry : {FxaaEnable, DofEnable, BloomEnable, ColorCorrectionEnable, VignetteEnable,
                 EmbossEnable, MiscTrails})
            entry->nValue = 1;
    }
    // One frame's game-thread events, and its packets run on the render thread.
    std::vector<Event> Frame()
    {
        rechost::Events().clear();
        ComposeFrame(hostArg);
        // A copy taken before any packet runs: whatever the host records during the dispatch below
        // is neither looped over nor returned.
        std::vector<Event> events = rechost::Events();
        for (const Event& event : events) {
            if (event.call != "packet") continue;
            uint32_t words[6];
            // Events hold their words wider than a packet does, so each is narrowed to 32 bits to
            // rebuild the packet the dispatcher reads.
            for (int i = 0; i < 6; ++i) words[i] = static_cast<uint32_t>(event.words[i]);
            char* read = reinterpret_cast<char*>(words);
            DispatchRenderCommand(read);
        }
        return events;
    }
    // Gives the timer numbers in the order they were queued. The number is the word after the
    // packet's id: an effect's id, TimerCombined or TimerGame.
    static std::vector<int64_t> TimersStarted(const std::vector<Event>& events)
    {
        std::vector<int64_t> timers;
        for (const Event& event : events) {
            if (IsTimerPacket(event) && event.words[0] == StartTimer) timers.push_back(event.words[1]);
        }
        return timers;
    }
    static std::vector<Event> WithoutTimers(std::vector<Event> events)
    {
        events.erase(std::remove_if(events.begin(), events.end(), IsTimerPacket), events.end());
        return events;
    }

    void* const hostArg = reinterpret_cast<void*>(0x1234);
};

TEST_F(GpuTimersTest, WhileNeitherThePageNorTheSettingAsksNothingIsQueuedAndNoQueryCallIsMade)
{
    SwitchAllOn();
    for (int fastPath : {0, 1}) {
        MiscFastPath->nValue = fastPath;
        for (int frame = 0; frame < 3; ++frame) {
            const std::vector<Event> events = Frame();
            // Taking the timer packets out changes nothing, which proves there were none.
            EXPECT_EQ(WithoutTimers(events), events) << "fast path " << fastPath;
        }
    }
    EXPECT_EQ(QueryCalls(), std::vector<std::string>{});
    // Unknown, not Missing: the extension list has not even been looked at.
    EXPECT_EQ(ReadGpuFigures().state, GpuTimerState::Unknown);
}

TEST_F(GpuTimersTest, ATimedFrameStartsEachEffectsTimerBeforeItsFirstCommandAndTheGamesAfterTheLast)
{
    SwitchAllOn();
    struct Case {
        int fastPath;
        std::vector<int64_t> timers;
    };
    // With the fast path off each effect has a pass and a timer of its own. With it on, colour
    // correction, vignette, emboss and trails share one draw, so TimerCombined stands in for those
    // four.
    const Case cases[] = {
        {0,
            {Of(EffectId::Fxaa), Of(EffectId::DepthOfField), Of(EffectId::Bloom),
                Of(EffectId::ColorCorrection), Of(EffectId::Vignette), Of(EffectId::Emboss),
                Of(EffectId::Trails), TimerGame}},
        {1, {Of(EffectId::Fxaa), Of(EffectId::DepthOfField), Of(EffectId::Bloom), TimerCombined, TimerGame}},
    };
    for (const Case& c : cases) {
        MiscFastPath->nValue = c.fastPath;
        MiscStats->nValue = 0;
        // In the second case this frame still carries the StopTimers packet, as the case before
        // left timing on. Filtering it out leaves a plain frame to compare with.
        const std::vector<Event> untimed = WithoutTimers(Frame()); // the case before stops timing
        MiscStats->nValue = 1;
        const std::vector<Event> timed = Frame();
        // Timing adds its packets and nothing else.
        EXPECT_EQ(WithoutTimers(timed), untimed) << "fast path " << c.fastPath;
        EXPECT_EQ(TimersStarted(timed), c.timers) << "fast path " << c.fastPath;
        // The frame's start right after the host's own call; each timer right before its effect's
        // first command: the frame copy it starts from is its work.
        ASSERT_GE(timed.size(), 3u);
        EXPECT_EQ(timed[1], Packet(TimeFrame));
        EXPECT_EQ(timed[2], Packet(StartTimer, Of(EffectId::Fxaa)));
        EXPECT_EQ(timed[3], c.fastPath ? Packet(StartFastFrame) : Packet(BindTexture, 65450));
        // The game's timer is the last thing queued, so it runs on past the mod's work until the
        // next frame ends it.
        EXPECT_EQ(timed.back(), Packet(StartTimer, TimerGame));
    }
}

TEST_F(GpuTimersTest, TheFastPathsOnePerPixelDrawIsTimedAsItsOneEffectWhenItHasOne)
{
    MiscFastPath->nValue = 1;
    MiscStats->nValue = 1;
    VignetteEnable->nValue = 1;
    EXPECT_EQ(TimersStarted(Frame()), (std::vector<int64_t>{Of(EffectId::Vignette), TimerGame}));
    // A second per-pixel effect joins the same draw, whose time can no longer be given to either
    // one, so the timer changes from Vignette to TimerCombined.
    EmbossEnable->nValue = 1;
    EXPECT_EQ(TimersStarted(Frame()), (std::vector<int64_t>{TimerCombined, TimerGame}));
}

TEST_F(GpuTimersTest, TheTimersAreFoundAtTheFirstTimedFrameAndReadBackWithoutWaiting)
{
    FxaaEnable->nValue = 1;
    MiscStats->nValue = 1;
    Frame();
    // Found through the extension list and eglGetProcAddress; a ring of queries per timer.
    const std::vector<std::string> found = {"glGetString", "eglGetProcAddress glGenQueriesEXT",
        "eglGetProcAddress glBeginQueryEXT", "eglGetProcAddress glEndQueryEXT",
        "eglGetProcAddress glGetQueryObjectuivEXT", "eglGetProcAddress glGetQueryObjectui64vEXT",
        "glGenQueriesEXT", "glGenQueriesEXT", "glGenQueriesEXT", "glGenQueriesEXT", "glBeginQueryEXT",
        "glEndQueryEXT", "glBeginQueryEXT"};
    // The last three calls are the frame itself: FXAA's query begins and ends, then the game's
    // begins and is left running. With no finished frame to read yet, the count stays at 0.
    EXPECT_EQ(QueryCalls(), found);
    EXPECT_EQ(ReadGpuFigures().state, GpuTimerState::Running);
    EXPECT_EQ(ReadGpuFigures().frames, 0);

    // The next frame ends the game's query and reads the frame before, whose results are there.
    recgl::Calls().clear();
    Frame();
    // In order: the game's query ends, FXAA's and the game's results are checked for and then
    // read, the disjoint flag is read, and the new frame's queries start. Both checks come before
    // either result is fetched, and the flag is read before the figures count.
    const std::vector<std::string> next = {"glEndQueryEXT", "glGetQueryObjectuivEXT",
        "glGetQueryObjectuivEXT", "glGetQueryObjectui64vEXT", "glGetQueryObjectui64vEXT", "glGetIntegerv",
        "glBeginQueryEXT", "glEndQueryEXT", "glBeginQueryEXT"};
    EXPECT_EQ(QueryCalls(), next);
    const GpuFigureSet figures = ReadGpuFigures();
    EXPECT_EQ(figures.frames, 1);
    // The first timed frame uses slot 1 of the ring, not slot 0. FXAA is timer 0 and a slot's
    // names are consecutive, so the game's query is named fxaaQuery + TimerGame.
    const uint32_t fxaaQuery = GpuTimers.ring[1].queries[Of(EffectId::Fxaa)];
    // The recording GL answers 1,000,000 ns plus the query's name, so name 3 would read 1.000003
    // ms. Neighbouring names differ by more than the comparison tolerates, so reading the wrong
    // query fails here.
    EXPECT_FLOAT_EQ(figures.milliseconds[Of(EffectId::Fxaa)], (1e6f + static_cast<float>(fxaaQuery)) / 1e6f);
    EXPECT_FLOAT_EQ(
        figures.milliseconds[TimerGame], (1e6f + static_cast<float>(fxaaQuery + TimerGame)) / 1e6f);
    EXPECT_EQ(figures.milliseconds[Of(EffectId::Bloom)], 0.0f);
}

TEST_F(GpuTimersTest, ResultsNotThereAreNeverWaitedForAndAFrameStillWithoutThemIsDropped)
{
    FxaaEnable->nValue = 1;
    MiscStats->nValue = 1;
    recgl::queriesAvailable = false;
    for (int frame = 0; frame < 8; ++frame) {
        recgl::Calls().clear();
        Frame();
        // The check stops at the first query that has no result, so even a full ring costs one
        // call a frame.
        const std::vector<std::string> calls = QueryCalls();
        // One look at the oldest frame's first query; no result is ever asked for.
        EXPECT_LE(std::count(calls.begin(), calls.end(), "glGetQueryObjectuivEXT"), 1) << "frame " << frame;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "glGetQueryObjectui64vEXT"), 0) << "frame " << frame;
    }
    EXPECT_EQ(ReadGpuFigures().frames, 0);
    // Once results come, only the frames still in the ring count: the older ones were dropped.
    recgl::queriesAvailable = true;
    Frame();
    // Eight frames ran without results, but only kRingFrames of them still have queries. All of
    // those are read before the ninth frame takes a slot, otherwise the count would be one short.
    EXPECT_EQ(ReadGpuFigures().frames, kRingFrames);
}

TEST_F(GpuTimersTest, ADisjointEventDropsThatFramesFiguresAndNothingElse)
{
    FxaaEnable->nValue = 1;
    MiscStats->nValue = 1;
    // Frame f's queries take f + 1 ms (plus their names in nanoseconds); the third frame's
    // read-back sees a disjoint event.
    std::vector<float> fxaaMs;
    for (int frame = 0; frame < 6; ++frame) {
        // Each frame's time must stick to the queries run in it: frame 0's 1 ms is read back only
        // after the next pass has set 2 ms here.
        recgl::queryNanoseconds = static_cast<uint64_t>(frame + 1) * 1000000;
        if (frame == 3) recgl::disjointPending = true; // read back in this frame: frame 2's figures
        const std::vector<Event> events = Frame();
        // The disjoint event costs figures only; the frame that meets it is still timed like the
        // others.
        EXPECT_EQ(TimersStarted(events), (std::vector<int64_t>{Of(EffectId::Fxaa), TimerGame}))
            << "frame " << frame;
    }
    const GpuFigureSet figures = ReadGpuFigures();
    EXPECT_EQ(figures.frames, 4); // frames 0, 1, 3, 4 read back; 5 still runs
    float expected = 0.0f;
    for (int frame : {0, 1, 3, 4}) {
        // Frame 0 took slot 1, hence frame + 1, and the remainder wraps round the ring.
        const uint32_t query = GpuTimers.ring[(frame + 1) % kRingFrames].queries[Of(EffectId::Fxaa)];
        expected += (static_cast<float>(frame + 1) * 1e6f + static_cast<float>(query)) / 1e6f;
    }
    // Without the query names this is (1 + 2 + 4 + 5) / 4 = 3 ms. The dropped frame's 3 ms must be
    // missing from both the sum and the divisor.
    EXPECT_FLOAT_EQ(figures.milliseconds[Of(EffectId::Fxaa)], expected / 4.0f);
    EXPECT_EQ(figures.state, GpuTimerState::Running);
}

TEST_F(GpuTimersTest, WithoutTheExtensionNoQueryFunctionIsLookedUpAndTimingStops)
{
    // The second name begins with the wanted one, so a plain substring search would find the
    // extension here. Only a match of the whole name gives Missing.
    recgl::extensions = "GL_OES_depth_texture GL_EXT_disjoint_timer_query_webgl2";
    SwitchAllOn();
    MiscStats->nValue = 1;
    const std::vector<Event> first = Frame();
    // The game thread cannot know yet that there is no timer, so the first frame is queued as a
    // timed one. Running its packets publishes Missing, which the next frame reads.
    EXPECT_EQ(first[1], Packet(TimeFrame));
    EXPECT_EQ(QueryCalls(), std::vector<std::string>{"glGetString"}); // the list, and no more
    EXPECT_EQ(ReadGpuFigures().state, GpuTimerState::Missing);
    // Known to be missing, the frames are queued as untimed ones.
    recgl::Calls().clear();
    const std::vector<Event> later = Frame();
    EXPECT_EQ(WithoutTimers(later), later);
    EXPECT_EQ(QueryCalls(), std::vector<std::string>{});

    LogGpuFigures(ReadGpuFigures());
    EXPECT_NE(LogText().find(testlog::Line(logtext::GpuTimerMissing, "no GPU timer on this device")),
        std::string::npos);
}

TEST_F(GpuTimersTest, WhenTimingStopsTheRunningQueryEndsAndTheFrameItRanInIsDropped)
{
    FxaaEnable->nValue = 1;
    MiscStats->nValue = 1;
    Frame();
    Frame(); // frame 0 read back
    MiscStats->nValue = 0;
    recgl::Calls().clear();
    const std::vector<Event> stopped = Frame();
    EXPECT_EQ(std::count_if(stopped.begin(), stopped.end(), IsTimerPacket), 1);
    EXPECT_EQ(stopped[1], Packet(StopTimers));
    // Only the game's query was still open. It is ended and nothing is read back, so frame 1 is
    // lost although its effects had finished.
    EXPECT_EQ(QueryCalls(), std::vector<std::string>{"glEndQueryEXT"});
    recgl::Calls().clear();
    const std::vector<Event> off = Frame();
    EXPECT_EQ(WithoutTimers(off), off);
    EXPECT_EQ(QueryCalls(), std::vector<std::string>{});
    // Timed again: the frame that stopped never counts.
    MiscStats->nValue = 1;
    Frame();
    Frame();
    // The two are frame 0 and the first frame after the restart, read back by the second. Figures
    // from before the pause stay in the average.
    EXPECT_EQ(ReadGpuFigures().frames, 2);
}

TEST_F(GpuTimersTest, TheFiguresAreAveragedOverTheLastSixtyFramesAndLoggedAfterEachSixtyWithTheSetting)
{
    BloomEnable->nValue = 1;
    MiscStats->nValue = 1;
    // Makes kAveragedFrames + 6 frames. Each is read one frame later, so kAveragedFrames + 5 are
    // read: enough to fill the average and pass its limit, too few for a second round of log
    // lines.
    for (int frame = 0; frame <= kAveragedFrames + 5; ++frame) Frame();
    const GpuFigureSet figures = ReadGpuFigures();
    EXPECT_EQ(figures.frames, kAveragedFrames);
    EXPECT_GT(figures.milliseconds[Of(EffectId::Bloom)], 1.0f);
    EXPECT_EQ(figures.milliseconds[Of(EffectId::Fxaa)], 0.0f);
    EXPECT_GT(figures.frameMilliseconds, 0.0f);

    const std::string log = LogText();
    const double frameMs = FrameGpuMilliseconds(figures);
    const double bloomMs = figures.milliseconds[Of(EffectId::Bloom)];
    // The line was written when the average first filled, five reads before these figures were
    // taken. They still agree because Bloom takes about the same 1 ms in every frame.
    EXPECT_NE(log.find(testlog::Line(
                  logtext::GpuTimeOfEffect, "Bloom", bloomMs, 100.0 * bloomMs / frameMs, kAveragedFrames)),
        std::string::npos)
        << log;
    // An effect that is off is logged too, with zeros, so the log has a line for every effect.
    EXPECT_NE(log.find(testlog::Line(logtext::GpuTimeOfEffect, "FXAA", 0.0, 0.0, kAveragedFrames)),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(testlog::Start(logtext::GpuTimeOfFrame)), std::string::npos) << log;
    int lines = 0;
    // The effect lines and the frame's line share this opening text, so one search counts both.
    // Starting again at at + 1 steps past the match just found.
    for (size_t at = log.find("GPU time of "); at != std::string::npos; at = log.find("GPU time of ", at + 1))
        ++lines;
    // Once, at the sixtieth frame read: every effect and the frame, not the fast path's draw.
    EXPECT_EQ(lines, kEffectCount + 1);
}

} // namespace
