// The game stand-in libGTASA.so: its exports, image region, hook slots, render queue, GL and
// session. The queue is driven as a mod drives it: by the byte offsets of its words.
#include <GLES3/gl3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "aml_standin.h"
#include "exports/host_symbols.h"
#include "game_standin_support.h"
#include "modframe/aml.h"
#include "standin_game.h"

namespace {

using namespace game_test;

// The function-local static opens the library on the first call and hands the same handle to later
// ones. RTLD_GLOBAL puts its exports in scope for libraries loaded after it.
void* Game()
{
    static void* const handle = dlopen(LV_GAME_STANDIN, RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

// The exported symbol is a variable that holds the base, so its address is read through once;
// offsets added to the symbol's own address would land elsewhere.
uintptr_t ImageBase() { return *static_cast<uintptr_t*>(Symbol(Game(), kImageBaseSymbol)); }

// A char pointer, so that At can add plain byte offsets whatever type the queue object has.
char* Queue() { return reinterpret_cast<char*>(renderQueue); }

uint32_t QueueWord(uint32_t offset) { return At<uint32_t>(Queue(), offset); }

// The word at this offset holds a pointer to the mutex, not the mutex itself; the value read is
// what OS_MutexObtain takes.
void* QueueMutex() { return At<void*>(Queue(), kQueueMutex); }

// The mod's push: the packet at the cursor, then a commit that leaves the position word as it is.
void ModPush(int32_t type, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0)
{
    char* q = Queue();
    // The cursor is a 32-bit word that holds the address of the next free byte, hence the cast
    // back to a pointer for the copy below.
    const uint32_t p = At<uint32_t>(q, kQueueCursor);
    // Seven words of 4 bytes make 28. The size must match what Dispatch consumes: the command
    // word, then six payload words.
    At<uint32_t>(q, kQueueCursor) = p + 28;
    At<uint32_t>(q, kQueueLastCommand) = 29;
    // Command word first, then the payload: type, four arguments and a zero that fills the sixth
    // word. A viewport of 32x32 at the origin becomes 29, 0, 0, 0, 32, 32, 0.
    const int32_t packet[7] = {29, type, a0, a1, a2, a3, 0};
    std::memcpy(reinterpret_cast<void*>(p), packet, sizeof packet);
    // The mutex is taken only while the commit lock byte is set, which the tests find to be 1 with
    // a render thread and 0 without one.
    if (At<uint8_t>(q, kQueueCommitLock) != 0) OS_MutexObtain(QueueMutex());
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    // An atomic OR with 0 stores the value it read, so the packet stays unpublished here; in
    // render-thread mode it waits for Process or for the next game command's commit.
    __atomic_fetch_or(&At<uint32_t>(q, kQueuePosition), 0u, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    if (At<uint8_t>(q, kQueueCommitLock) != 0) OS_MutexRelease(QueueMutex());
    // Mode 0 is the single-thread mode: the pusher runs the queue at once, so the packet has been
    // executed when ModPush returns.
    if (At<uint8_t>(q, kQueueMode) == 0) renderQueue->Process();
    // Keeps at least 1024 bytes between the committed position and the limit. The test uses the
    // position, not the cursor, so packets not yet committed do not count towards it.
    if (QueueWord(kQueuePosition) + 1024 > QueueWord(kQueueLimit)) renderQueue->Flush();
}

// Written by whichever thread executes the queue and read by the test's thread, hence atomic.
std::atomic<std::thread::id> dispatchThread;

// The mod's dispatcher of command 29: six payload words; type 0 sets the viewport.
void Dispatch(char*& read)
{
    // On entry the read pointer is already past the command word, so the 24 bytes here are the
    // rest of ModPush's 28.
    int32_t words[6];
    std::memcpy(words, read, sizeof words);
    // The pointer is a reference into the queue's reader: a wrong step would make the next payload
    // word be taken for a command.
    read += sizeof words;
    dispatchThread.store(std::this_thread::get_id());
    // Other types, such as the 9 the tests send as a sequence marker, are consumed without
    // touching GL.
    if (words[0] == 0) glViewport(words[1], words[2], words[3], words[4]);
}

void ModViewport(int x, int y, unsigned int width, unsigned int height)
{
    // Takes the place of RQRenderTarget::Viewport with the same arguments. The type word comes
    // first, so width and height end up in payload words 3 and 4, not in 2 and 3 as in the game's
    // own packet.
    ModPush(0, x, y, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// The mod's two channel hooks; the queue is executed before they are taken out again.
class ModChannel {
public:
    // A destructor's body runs before its members are destroyed, so Dispatch is still in the slot
    // during this flush. The game's handler takes four payload words, and would leave two of a mod
    // packet's six to be read as commands.
    ~ModChannel() { renderQueue->Flush(); }

private:
    // Declared before the sender, so it is swapped in first and taken out last: no viewport call
    // can queue a six-word packet while the game's four-word handler is in place.
    SlotSwap handler_{
        Game(), Symbol(Game(), "_Z27RQ_Command_rqTargetViewportRPc"), reinterpret_cast<void*>(&Dispatch)};
    SlotSwap sender_{
        Game(), Symbol(Game(), "_ZN14RQRenderTarget8ViewportEiijj"), reinterpret_cast<void*>(&ModViewport)};
};

std::vector<GameStandInTraceRecord> Trace()
{
    // The records are copied, so the result stays usable after the trace is cleared or more frames
    // run. Tests that push packets themselves flush first, so that the trace is complete.
    std::vector<GameStandInTraceRecord> records;
    for (int i = 0; i < GameStandInTraceCount(); ++i) records.push_back(*GameStandInTraceAt(i));
    return records;
}

const uint8_t* Pixel(const uint8_t* pixels, int width, int x, int y)
{
    // Rows follow each other without padding, four bytes to a pixel: in a frame 32 wide, x = 5 and
    // y = 5 give (5 * 32 + 5) * 4 = 660.
    return pixels + (static_cast<size_t>(y) * width + x) * 4;
}

// GoogleTest appends this text to the test's name, so it must be unique for each parameter and
// hold no spaces or dashes.
std::string ModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "RenderThread" : "SingleThread";
}

constexpr int kWidth = 32;
constexpr int kHeight = 32;

// Started in single-thread mode (false) or with a render thread (true), with a trace, without
// the game's HUD: frames and trace show the scene and the packets under test alone.
class GameStandIn : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so no test runs without a
    // session.
    void SetUp() override
    {
        const GameStandInOptions options{kWidth, kHeight, GetParam(), true};
        ASSERT_TRUE(GameStandInStart(&options));
        GameStandInShowHud(false);
    }
    // Runs even when the test failed, so the next test can start a session. The HUD setting is put
    // back after the shutdown for tests that start their own.
    void TearDown() override
    {
        GameStandInShutdown();
        GameStandInShowHud(true);
    }
};
// Each TEST_P of the fixture runs twice, once in each mode, and its expectations must hold in both
// or branch on GetParam().
INSTANTIATE_TEST_SUITE_P(Modes, GameStandIn, ::testing::Values(false, true), ModeName);

// --- exports -------------------------------------------------------------------------------

TEST(GameStandInExports, EveryLookupTextIsExported)
{
    const std::set<std::string> exported = DynamicSymbols(LV_NM, LV_GAME_STANDIN);
    // EXPECT, not ASSERT, so one run reports all the missing names instead of the first alone.
    for (const std::string& name : LookupTexts()) EXPECT_EQ(exported.count(name), 1u) << name;
    EXPECT_EQ(exported.count(kImageBaseSymbol), 1u);
    EXPECT_EQ(exported.count(kHookSlotsSymbol), 1u);
}

TEST(GameStandInExports, OtherBuildExportsEveryLookupText)
{
    const std::set<std::string> exported = DynamicSymbols(LV_NM, LV_GAME_STANDIN_OTHERBUILD);
    for (const std::string& name : LookupTexts()) EXPECT_EQ(exported.count(name), 1u) << name;
}

TEST(GameStandInExports, MissingBuildLacksOnlyTheDayNightBalance)
{
    const std::set<std::string> exported = DynamicSymbols(LV_NM, LV_GAME_STANDIN_MISSING);
    for (const std::string& name : LookupTexts()) {
        // The one absent name is expected to count 0 and the others 1, so the test fails both if
        // the balance is exported after all and if a second export is gone.
        EXPECT_EQ(exported.count(name), name == "_Z18GetDayNightBalancev" ? 0u : 1u) << name;
    }
}

// --- image region and hook slots -------------------------------------------------------------

bool InGameLibrary(const void* address)
{
    // dladdr finds the loaded object that contains an address and returns 0 if there is none. Its
    // file name may carry a directory, hence the search for a part of it.
    Dl_info info;
    return dladdr(address, &info) != 0 &&
        std::string(info.dli_fname).find("libGTASA.so") != std::string::npos;
}

TEST(GameStandInImage, FixedOffsetsHoldTheGamesCode)
{
    // The other offsets are counted from this base, which must lie on a 4096-byte boundary.
    const uintptr_t base = ImageBase();
    EXPECT_EQ(base % 4096, 0u);
    // The address this far above the base must still belong to the library, so the region spans at
    // least that much.
    EXPECT_TRUE(InGameLibrary(reinterpret_cast<void*>(base + 0x67FFFF)));
    // The word at the call site starts out as the game's shader setter. The compositors below
    // stand in for that word and call the setter themselves.
    EXPECT_EQ(StoredWord(base, kFrameShaderCallSite), Symbol(Game(), "_Z19emu_CustomShaderSetPv"));
    for (const uint32_t offset : {kShaderFailureCallSite, kShaderSelectPointer, kShadowPassPointer}) {
        EXPECT_TRUE(InGameLibrary(StoredWord(base, offset))) << std::hex << offset;
    }
}

TEST(GameStandInImage, HookSlotsListEveryHookableFunction)
{
    std::vector<void*> targets;
    for (const char* name : {"_Z27RQ_Command_rqTargetViewportRPc", "_ZN14RQRenderTarget8ViewportEiijj",
             "_Z22emu_SetAltRenderTargetii", "_Z17RQ_Command_rqInitRPc", "_Z24emu_FlushAltRenderTargetv",
             "_Z13Render2dStuffv"}) {
        targets.push_back(Symbol(Game(), name));
    }
    // This function is reached by its offset from the base, not by an exported name, so it needs a
    // slot under that address.
    targets.push_back(reinterpret_cast<void*>(ImageBase() + kTextureSetUpFunction));
    const auto* slots = static_cast<const StandInHookSlot*>(Symbol(Game(), kHookSlotsSymbol));
    ASSERT_NE(slots, nullptr);
    for (void* target : targets) {
        const StandInHookSlot* match = nullptr;
        // The table ends at an entry with a null target.
        for (const StandInHookSlot* slot = slots; slot->target != nullptr; ++slot) {
            if (slot->target == target) match = slot;
        }
        ASSERT_NE(match, nullptr) << target;
        // A slot holds the address of the pointer that is called at present. That pointer must
        // lead into the library, which also shows that no hook of this executable is left in it.
        EXPECT_TRUE(InGameLibrary(*match->slot));
    }
}

// The loader stand-in finds the image region and hooks through its slots and stored words.
std::atomic<int> loaderHookedViewports{0};
std::atomic<int> loaderHookedShadowPasses{0};
void* oldLoaderShadowPass = nullptr;

// Replaces the sender outright and does not call the old one, so no viewport packet is queued and
// the game's handler has nothing to run.
void CountViewport(int, int, unsigned int, unsigned int) { ++loaderHookedViewports; }

// Counts, then goes on to the game's shadow pass through the old pointer, which the test must have
// received before a frame runs.
void CountShadowPass()
{
    ++loaderHookedShadowPasses;
    reinterpret_cast<void (*)()>(oldLoaderShadowPass)();
}

TEST(GameStandInImage, LoaderHooksReachTheGame)
{
    const AmlStandInOptions load{LV_GAME_STANDIN, nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(AmlStandInLoad(&load));
    auto* loader = static_cast<AMLInterface*>(GetInterface("AMLInterface"));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->FindLibraryBase("libGTASA.so"), ImageBase());
    void* game = loader->OpenLibraryHandle("libGTASA.so");
    void* viewport = loader->FindSymbol(game, "_ZN14RQRenderTarget8ViewportEiijj");
    void* oldViewport = nullptr;
    // The old address must come back non-null, as it is needed at the end to undo the hook.
    loader->HookFunction(viewport, reinterpret_cast<void*>(&CountViewport), &oldViewport);
    ASSERT_NE(oldViewport, nullptr);
    void* shadowPass = reinterpret_cast<void*>(ImageBase() + kShadowPassPointer);
    loader->HookPointer(shadowPass, reinterpret_cast<void*>(&CountShadowPass), &oldLoaderShadowPass);
    ASSERT_NE(oldLoaderShadowPass, nullptr);

    // Single-thread and without a trace: the counters are all this test needs.
    const GameStandInOptions options{kWidth, kHeight, false, false};
    ASSERT_TRUE(GameStandInStart(&options));
    GameStandInRunFrames(3);
    // A frame sends one viewport and makes one shadow pass, so three frames give three of each.
    EXPECT_EQ(loaderHookedViewports.load(), 3);
    EXPECT_EQ(loaderHookedShadowPasses.load(), 3);
    EXPECT_EQ(GameStandInViewportSenderRuns(), 0u);
    EXPECT_EQ(GameStandInViewportHandlerRuns(), 0u);
    GameStandInShutdown();
    // These hooks are not scoped as SlotSwap and WordSwap are. Hooking the old addresses back in
    // keeps the counting functions out of later tests in the same process.
    loader->HookFunction(viewport, oldViewport, nullptr);
    loader->HookPointer(shadowPass, oldLoaderShadowPass, nullptr);
}

// --- render queue ----------------------------------------------------------------------------

TEST_P(GameStandIn, QueueWordsSitAtTheirOffsets)
{
    // Both bytes follow the mode: 1 with a render thread, 0 without.
    EXPECT_EQ(At<uint8_t>(Queue(), kQueueMode), GetParam() ? 1 : 0);
    EXPECT_EQ(At<uint8_t>(Queue(), kQueueCommitLock), GetParam() ? 1 : 0);
    ASSERT_NE(QueueMutex(), nullptr);
    // A pair of calls that returns shows that the word holds a usable mutex that nobody has kept.
    OS_MutexObtain(QueueMutex());
    OS_MutexRelease(QueueMutex());

    // The session is fresh, so the cursor stands at the start of the buffer, the address a flush
    // returns to.
    const uint32_t start = QueueWord(kQueueCursor);
    EXPECT_EQ(QueueWord(kQueuePosition), start);
    EXPECT_GT(QueueWord(kQueueLimit), start + (1u << 20));
    RQRenderTarget::Viewport(1, 2, 3, 4);
    EXPECT_EQ(QueueWord(kQueueLastCommand), 29u);
    // The game's own packet is 20 bytes, a command word and four payload words, against the mod's
    // 28.
    EXPECT_EQ(QueueWord(kQueueCursor), start + 20);
    // Unlike ModPush, a game command moves the position up to the cursor as part of its commit, in
    // both modes.
    EXPECT_EQ(QueueWord(kQueuePosition), start + 20);
    renderQueue->Flush();
    // The flush executes what is queued and rewinds both words to the start of the buffer.
    EXPECT_EQ(QueueWord(kQueueCursor), start);
    EXPECT_EQ(QueueWord(kQueuePosition), start);
}

TEST_P(GameStandIn, HostPacketsRunOnceInOrderPastManyFlushes)
{
    GameStandInClearTrace();
    constexpr int kPackets = 300000; // 6 MB of packets through a 4 MiB buffer
    int rewinds = 0;
    uint32_t lastCursor = QueueWord(kQueueCursor);
    for (int i = 0; i < kPackets; ++i) {
        // Sequence numbers split over x and y: GL keeps viewport origins below 32768.
        RQRenderTarget::Viewport(i % 16384, i / 16384, 2, 3);
        const uint32_t cursor = QueueWord(kQueueCursor);
        // Packets only move the cursor up, so a lower value than before means that a flush rewound
        // the buffer.
        if (cursor < lastCursor) ++rewinds;
        lastCursor = cursor;
        // Holds after each command, so the next packet always has at least 1024 bytes before the
        // limit.
        ASSERT_LE(QueueWord(kQueuePosition) + 1024, QueueWord(kQueueLimit));
    }
    // Executes what is still queued before the trace is read; with a render thread the last
    // packets might otherwise be absent from it.
    renderQueue->Flush();
    EXPECT_GE(rewinds, 1);
    const std::vector<GameStandInTraceRecord> trace = Trace();
    ASSERT_EQ(trace.size(), static_cast<size_t>(kPackets));
    for (int i = 0; i < kPackets; ++i) {
        // ASSERT stops at the first mismatch; with EXPECT one lost packet could report hundreds of
        // thousands of failures.
        ASSERT_EQ(trace[i].command, 29u);
        ASSERT_EQ(trace[i].payloadWords, 4u);
        // Joins the two halves again: packet 20000 was sent as x = 3616 and y = 1, and 3616 + 1 *
        // 16384 = 20000.
        ASSERT_EQ(trace[i].payload[0] + trace[i].payload[1] * 16384, i);
        // The trace also holds the viewport GL reports, so this shows that the packet took effect
        // and not only that it was read.
        ASSERT_EQ(trace[i].viewport[0], trace[i].payload[0]);
        ASSERT_EQ(trace[i].viewport[1], trace[i].payload[1]);
        ASSERT_EQ(trace[i].viewport[3], 3);
    }
    EXPECT_EQ(GameStandInViewportSenderRuns(), static_cast<uint32_t>(kPackets));
    EXPECT_EQ(GameStandInViewportHandlerRuns(), static_cast<uint32_t>(kPackets));
}

constexpr int kSequencePerFrame = 8;
std::atomic<int> nextSequence{0};

// At the compositor's call site, as the mod's compositor: the host call, then its own packets.
void ComposeSequence(void* handle)
{
    // The swapped word replaced this very call, so it has to be made here, or the frame would lack
    // its shader reset, command 7.
    emu_CustomShaderSet(handle);
    // Type 9 with a running number: Dispatch ignores it, while the trace keeps both words for the
    // order check.
    for (int i = 0; i < kSequencePerFrame; ++i) ModPush(9, nextSequence++);
}

TEST_P(GameStandIn, ModPacketsRunOnceInOrderAcrossThousandsOfFrames)
{
    const ModChannel mod;
    // Declared after the channel and so restored before it: when the channel's destructor flushes,
    // the compositor can queue nothing more.
    const WordSwap site(ImageBase(), kFrameShaderCallSite, reinterpret_cast<void*>(&ComposeSequence));
    nextSequence = 0;
    GameStandInClearTrace();
    constexpr int kFrames = 3000;
    GameStandInRunFrames(kFrames);

    // Each frame, in the game's order: target, scene, the mod's viewport, the compositor's
    // shader reset and the mod's packets, flush to the screen, frame end.
    const std::vector<uint32_t> frame = {2, 4, 29, 7, 29, 29, 29, 29, 29, 29, 29, 29, 5, 10};
    const std::vector<GameStandInTraceRecord> trace = Trace();
    // Fourteen commands a frame, 42000 records in all; a lost or repeated packet changes the
    // total.
    ASSERT_EQ(trace.size(), frame.size() * kFrames);
    int sequence = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        const GameStandInTraceRecord& record = trace[i];
        // The index wraps at the frame's 14 commands: record 16 is compared with entry 2, the
        // viewport of the second frame.
        ASSERT_EQ(record.command, frame[i % frame.size()]) << i;
        if (record.command != 29) continue;
        ASSERT_EQ(record.payloadWords, 6u);
        // Word 0 is the type: 0 for the viewport from ModViewport, 9 for the compositor's numbered
        // packets.
        if (record.payload[0] == 0) {
            EXPECT_EQ(record.payload[3], kWidth);
            EXPECT_EQ(record.viewport[2], kWidth);
        } else {
            ASSERT_EQ(record.payload[0], 9);
            // The number goes on across frames, so packets that are lost, repeated or swapped at a
            // frame's edge or at a flush are found too.
            ASSERT_EQ(record.payload[1], sequence++);
        }
    }
    EXPECT_EQ(sequence, kFrames * kSequencePerFrame);
    EXPECT_EQ(GameStandInFrameCount(), static_cast<uint32_t>(kFrames));
}

TEST_P(GameStandIn, ModPushRunsAtProcessOrAtTheNextCommit)
{
    const ModChannel mod;
    GameStandInClearTrace();
    const uint32_t start = QueueWord(kQueueCursor);
    ModPush(9, 1);
    EXPECT_EQ(QueueWord(kQueueCursor), start + 28);
    if (GetParam()) {
        // The push's commit publishes nothing: Process does.
        EXPECT_EQ(QueueWord(kQueuePosition), start);
        // Process moves the position up to the cursor, after which the render thread may read the
        // packet.
        renderQueue->Process();
    } else {
        EXPECT_EQ(GameStandInTraceCount(), 1); // run by the pusher, at once
    }
    EXPECT_EQ(QueueWord(kQueuePosition), start + 28);
    // A game command commits what the mod wrote before it, in order.
    ModPush(9, 2);
    // In render-thread mode the second push is still unpublished at this point; this command's
    // commit covers both packets at once.
    emu_CustomShaderSet(nullptr);
    renderQueue->Flush();
    EXPECT_EQ(QueueWord(kQueueCursor), start);
    EXPECT_EQ(QueueWord(kQueuePosition), start);
    const std::vector<GameStandInTraceRecord> trace = Trace();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].payload[1], 1);
    EXPECT_EQ(trace[1].payload[1], 2);
    EXPECT_EQ(trace[2].command, 7u);
    // The two sides agree when the dispatcher ran on this thread in single-thread mode, or on
    // another thread in render-thread mode.
    EXPECT_EQ(dispatchThread.load() == std::this_thread::get_id(), !GetParam());
}

TEST_P(GameStandIn, CommitsNearTheLimitFlush)
{
    const ModChannel mod;
    GameStandInClearTrace();
    constexpr int kPackets = 200000; // twice the buffer, mod and game packets in turn
    int rewinds = 0;
    uint32_t lastCursor = QueueWord(kQueueCursor);
    for (int i = 0; i < kPackets; ++i) {
        ModPush(9, i);
        // With a render thread this commit is what moves the position. With pushes alone it would
        // stand still, and the limit check in ModPush would never ask for a flush.
        emu_CustomShaderSet(nullptr);
        const uint32_t cursor = QueueWord(kQueueCursor);
        // Checks the cursor, which a push moves before any commit: even a packet written close to
        // the end must fit below the limit.
        ASSERT_LE(cursor, QueueWord(kQueueLimit));
        if (cursor < lastCursor) ++rewinds;
        lastCursor = cursor;
    }
    renderQueue->Flush();
    EXPECT_GE(rewinds, 1);
    const std::vector<GameStandInTraceRecord> trace = Trace();
    ASSERT_EQ(trace.size(), 2u * kPackets);
    for (int i = 0; i < kPackets; ++i) {
        // Round i leaves two records, the mod's at 2 * i and the game's at 2 * i + 1, so a change
        // in the order of the two shows at once.
        ASSERT_EQ(trace[2 * i].command, 29u);
        ASSERT_EQ(trace[2 * i].payload[1], i);
        ASSERT_EQ(trace[2 * i + 1].command, 7u);
    }
}

TEST(GameStandInQueue, CommitsHoldTheQueueMutex)
{
    // Commits take the mutex only with a render thread, so this test runs in that mode alone.
    const GameStandInOptions options{kWidth, kHeight, true, false};
    ASSERT_TRUE(GameStandInStart(&options));
    OS_MutexObtain(QueueMutex());
    std::atomic<bool> sent{false};
    // The command is sent from a second thread, which should stop in its commit for as long as
    // this thread holds the mutex.
    std::thread sender([&sent] {
        emu_CustomShaderSet(nullptr);
        sent = true;
    });
    // Gives the sender time to reach the commit. A slow start cannot fail the test, since the flag
    // is false in that case too.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(sent.load());
    // Must come before the join: the sender waits for this mutex, and a join first would never
    // return.
    OS_MutexRelease(QueueMutex());
    sender.join();
    EXPECT_TRUE(sent.load());
    GameStandInShutdown();
}

// --- hooks -----------------------------------------------------------------------------------

TEST_P(GameStandIn, HookedViewportSenderAndHandlerNeverRun)
{
    GameStandInRunFrames(4);
    // One viewport a frame, sent and handled by the game's own code; these counts are the baseline
    // for the hooked frames.
    EXPECT_EQ(GameStandInViewportSenderRuns(), 4u);
    EXPECT_EQ(GameStandInViewportHandlerRuns(), 4u);
    {
        const ModChannel mod;
        GameStandInClearTrace();
        GameStandInRunFrames(4);
        // Even viewports that the game itself sends must now have the mod's six-word form, as the
        // sender's slot leads to ModViewport.
        for (const GameStandInTraceRecord& record : Trace()) {
            if (record.command != 29) continue;
            EXPECT_EQ(record.payloadWords, 6u);
            EXPECT_EQ(record.payload[3], kWidth);
            EXPECT_EQ(record.payload[4], kHeight);
        }
    }
    // Still 4, not 8: the frames in the block went through neither of the game's functions, and
    // the flush at the channel's end did not either.
    EXPECT_EQ(GameStandInViewportSenderRuns(), 4u);
    EXPECT_EQ(GameStandInViewportHandlerRuns(), 4u);
}

std::vector<std::string> frameCalls;
// One index for each recorder below, in the order a frame calls them. The test fills the array
// before it runs a frame.
void* oldCode[6];

void RecordSetAlt(int width, int height)
{
    // Each recorder notes its call before it passes it on, so a call made within another would be
    // listed after its caller.
    frameCalls.push_back("SetAltRenderTarget " + std::to_string(width) + "x" + std::to_string(height));
    reinterpret_cast<void (*)(int, int)>(oldCode[0])(width, height);
}
void RecordShadowPass()
{
    frameCalls.push_back("ShadowPass");
    reinterpret_cast<void (*)()>(oldCode[1])();
}
void RecordViewport(int x, int y, unsigned int width, unsigned int height)
{
    frameCalls.push_back("Viewport");
    reinterpret_cast<void (*)(int, int, unsigned int, unsigned int)>(oldCode[2])(x, y, width, height);
}
void RecordCallSite(void* handle)
{
    // Keeps apart a null handle, which resets the shader, and a real one; a frame of the game
    // passes null here.
    frameCalls.push_back(handle == nullptr ? "CallSite null" : "CallSite");
    reinterpret_cast<void (*)(void*)>(oldCode[3])(handle);
}
void RecordFlushAlt()
{
    frameCalls.push_back("FlushAltRenderTarget");
    reinterpret_cast<void (*)()>(oldCode[4])();
}
void RecordRender2d()
{
    frameCalls.push_back("Render2dStuff");
    reinterpret_cast<void (*)()>(oldCode[5])();
}

TEST_P(GameStandIn, FrameCallsEveryHookInTheGamesOrder)
{
    const SlotSwap setAlt(
        Game(), Symbol(Game(), "_Z22emu_SetAltRenderTargetii"), reinterpret_cast<void*>(&RecordSetAlt));
    const WordSwap shadow(ImageBase(), kShadowPassPointer, reinterpret_cast<void*>(&RecordShadowPass));
    const SlotSwap viewport(Game(), Symbol(Game(), "_ZN14RQRenderTarget8ViewportEiijj"),
        reinterpret_cast<void*>(&RecordViewport));
    const WordSwap site(ImageBase(), kFrameShaderCallSite, reinterpret_cast<void*>(&RecordCallSite));
    const SlotSwap flush(
        Game(), Symbol(Game(), "_Z24emu_FlushAltRenderTargetv"), reinterpret_cast<void*>(&RecordFlushAlt));
    const SlotSwap render2d(
        Game(), Symbol(Game(), "_Z13Render2dStuffv"), reinterpret_cast<void*>(&RecordRender2d));
    // The swaps are already in effect, but no frame runs before all six old addresses are stored,
    // so no recorder calls through an empty entry.
    oldCode[0] = setAlt.old();
    oldCode[1] = shadow.old();
    oldCode[2] = viewport.old();
    oldCode[3] = site.old();
    oldCode[4] = flush.old();
    oldCode[5] = render2d.old();
    // The list outlives the test, which runs once for each mode; the first run's calls would
    // otherwise precede the second's.
    frameCalls.clear();
    GameStandInRunFrames(1);
    const std::vector<std::string> expected = {
        "SetAltRenderTarget 32x32",
        "ShadowPass",
        "Viewport",
        "CallSite null",
        "FlushAltRenderTarget",
        "Render2dStuff",
    };
    EXPECT_EQ(frameCalls, expected);
    // The recorder forwards the call, so the game's sender still counts its run, unlike under
    // ModViewport.
    EXPECT_EQ(GameStandInViewportSenderRuns(), 1u);
    EXPECT_NE(GameStandInLastFrame(nullptr, nullptr), nullptr);
}

// A replacement of the flush as a mod's: a layer of its own over the screen, or none, then the
// game's function, which draws the game's own speed effect there (the replacement leaves the back
// buffer unmarked).
bool flushDrawsALayer = false;
void* oldFlush = nullptr;
void FlushWithALayer()
{
    if (flushDrawsALayer) {
        RwOpenGLVertex quad[4] = {};
        // Corners in strip order: top left, top right, bottom left, bottom right. Bit 0 of the
        // index picks the side and bit 1 the row, while v runs against y, from 1 at the top to 0
        // at the bottom.
        for (int corner = 0; corner < 4; ++corner) {
            quad[corner].x = corner % 2 == 0 ? 0.0f : static_cast<float>(kWidth);
            quad[corner].y = corner < 2 ? 0.0f : static_cast<float>(kHeight);
            quad[corner].u = corner % 2 == 0 ? 0.0f : 1.0f;
            quad[corner].v = corner < 2 ? 1.0f : 0.0f;
            // All four colour bytes are 255, the value by which the test finds this quad among the
            // recorded calls.
            std::memset(quad[corner].color, 255, sizeof quad[corner].color);
        }
        // The states are stored before they are set and restored after the draw, so the game's
        // flush below meets those it had before.
        CPostEffects::ImmediateModeRenderStatesStore();
        CPostEffects::ImmediateModeRenderStatesSet();
        RwIm2DRenderPrimitive_BUGFIX(rwPRIMTYPETRISTRIP, quad, 4);
        CPostEffects::ImmediateModeRenderStatesReStore();
    }
    // Called with or without a layer, and last, so the game's own work follows the replacement's
    // in the queue.
    reinterpret_cast<void (*)()>(oldFlush)();
}

// What a replacement of the flush queues itself is timed apart; what the game's function queues
// within it (its own speed effect) stays the game's work.
TEST_P(GameStandIn, AFlushReplacementsOwnWorkIsTimedApartFromTheGames)
{
    // A vehicle and a speed make the game draw its speed effect, so its flush has work of its own
    // to time in all three cases.
    GameStandInSetVehicle(true, 0);
    GameStandInSetPlayerSpeed(1.0f);
    const struct {
        bool replaced, layer;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.replaced ? "replaced" : "the game's own") + (c.layer ? ", a layer" : ""));
        // Empty unless the case replaces the flush. It ends with the loop's pass, so the game's
        // flush is back before the next case.
        std::optional<SlotSwap> flush;
        if (c.replaced) {
            flush.emplace(Game(), Symbol(Game(), "_Z24emu_FlushAltRenderTargetv"),
                reinterpret_cast<void*>(&FlushWithALayer));
            // Set before the frames run, since FlushWithALayer calls through it.
            oldFlush = flush->old();
        }
        flushDrawsALayer = c.layer;
        GameStandInMeasureShaderTimes(true);
        GameStandInRunFrames(3);
        double game = 0;
        // There is room for a single value, the first time reported; the result must be at least 1
        // for it to have been written.
        ASSERT_GE(GameStandInShaderTimes(&game, 1), 1);
        const double replacement = GameStandInFlushHookTime();
        GameStandInMeasureShaderTimes(false);
        // The game's own speed effect drew its tinted layers in the last frame, and the layer its own.
        int tinted = 0, white = 0;
        for (int i = 0; i < GameStandInCallCount(); ++i) {
            const GameStandInCall* call = GameStandInCallAt(i);
            // The count is checked before args[3] is read, so shorter calls are skipped.
            if (strcmp(call->function, "RwIm2DRenderPrimitive_BUGFIX") != 0 || call->argCount < 6) continue;
            // A comparison adds 0 or 1. The fourth argument tells the draws apart: 176 in the
            // game's tinted layers, 255 in the white quad.
            tinted += call->args[3] == 176.0f;
            white += call->args[3] == 255.0f;
        }
        EXPECT_GT(tinted, 0);
        EXPECT_EQ(white, c.layer ? 1 : 0);
        EXPECT_GT(game, 0.0);
        if (c.layer) {
            EXPECT_GT(replacement, 0.0);
        } else {
            // Exactly zero even with the replacement in place but no layer: what the game's
            // function queues within it must not be charged to it.
            EXPECT_EQ(replacement, 0.0);
        }
    }
}

TEST_P(GameStandIn, ShadowPassRebindsTheAltTargetWhileShadowTargetIsSet)
{
    GameStandInClearTrace();
    GameStandInRunFrames(1);
    // The number of commands in a plain frame, the baseline for the frame with a shadow target.
    const size_t without = Trace().size();
    RQRenderTarget shadow;
    shadowTarget = &shadow;
    GameStandInClearTrace();
    GameStandInRunFrames(1);
    // Cleared straight after the frame: the global points at a local object and must not outlive
    // it, nor reach the next test.
    shadowTarget = nullptr;
    const std::vector<GameStandInTraceRecord> trace = Trace();
    ASSERT_EQ(trace.size(), without + 1);
    // Index 0 is the bind of the frame's target, command 2; the rebind follows it directly, ahead
    // of the scene.
    EXPECT_EQ(trace[1].command, 3u);
}

std::vector<std::pair<uint32_t, int32_t>> texturesSetUp;
void* oldTextureSetUp = nullptr;
void RecordTextureSetUp(uint32_t target, int32_t filter)
{
    // The game's set-up runs first and the pair is noted after it, so the list follows the order
    // of completed set-ups.
    reinterpret_cast<void (*)(uint32_t, int32_t)>(oldTextureSetUp)(target, filter);
    texturesSetUp.emplace_back(target, filter);
}

TEST(GameStandInHooks, TextureSetUpRunsThroughTheSlotAtItsOffset)
{
    // Installed before the session starts, because the textures are set up during the start: no
    // frame is run here.
    const SlotSwap setUp(Game(), reinterpret_cast<void*>(ImageBase() + kTextureSetUpFunction),
        reinterpret_cast<void*>(&RecordTextureSetUp));
    oldTextureSetUp = setUp.old();
    texturesSetUp.clear();
    const GameStandInOptions options{kWidth, kHeight, true, false};
    ASSERT_TRUE(GameStandInStart(&options));
    // The session is closed before the list is read, so nothing can append to the plain vector
    // meanwhile.
    GameStandInShutdown();
    // Every texture of the scene, its sky cube map among them, in the order the game records them.
    ASSERT_EQ(texturesSetUp.size(), static_cast<size_t>(GameStandInTextureCount()));
    EXPECT_GE(texturesSetUp.size(), 4u);
    int cubeMaps = 0;
    for (size_t i = 0; i < texturesSetUp.size(); ++i) {
        const uint32_t target = texturesSetUp[i].first;
        // Compared index by index, so the calls must match the game's own records in order as well
        // as in number.
        EXPECT_EQ(target, GameStandInTextureAt(static_cast<int>(i))->target);
        if (target == GL_TEXTURE_CUBE_MAP) {
            ++cubeMaps;
        } else {
            EXPECT_EQ(target, static_cast<uint32_t>(GL_TEXTURE_2D));
        }
    }
    EXPECT_EQ(cubeMaps, 1);
}

std::string initVersion;
std::thread::id initThread;
void* oldRenderInit = nullptr;
void RecordRenderInit(char*& read)
{
    // Asked before the game's init runs, so the context must already be current on this thread;
    // without one glGetString gives null, kept here as an empty text.
    const auto* version = glGetString(GL_VERSION);
    initVersion = version != nullptr ? reinterpret_cast<const char*>(version) : "";
    initThread = std::this_thread::get_id();
    reinterpret_cast<void (*)(char*&)>(oldRenderInit)(read);
}

TEST(GameStandInGl, RenderInitRunsOnTheRenderThreadWithGles3)
{
    const SlotSwap init(
        Game(), Symbol(Game(), "_Z17RQ_Command_rqInitRPc"), reinterpret_cast<void*>(&RecordRenderInit));
    oldRenderInit = init.old();
    initVersion.clear();
    const GameStandInOptions options{kWidth, kHeight, true, false};
    ASSERT_TRUE(GameStandInStart(&options));
    // Ends the session first, so the plain text and thread id are read after the render thread is
    // done with them.
    GameStandInShutdown();
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(initVersion.rfind("OpenGL ES 3", 0), 0u) << initVersion;
    EXPECT_NE(initThread, std::this_thread::get_id());
}

std::vector<std::string> failureTexts;
// Keeps the text and does not call the game's own report, which is why the game's failure count
// stays at 0 while this is installed.
void RecordShaderFailure(const char* text) { failureTexts.emplace_back(text); }

TEST_P(GameStandIn, ShaderFailuresReachTheCallSite)
{
    {
        const WordSwap site(
            ImageBase(), kShaderFailureCallSite, reinterpret_cast<void*>(&RecordShaderFailure));
        failureTexts.clear();
        emu_CustomShaderCreate("not a fragment shader", "not a vertex shader");
        // The flush stays inside the block: the shaders must be compiled while the call site still
        // leads to the recorder.
        renderQueue->Flush();
    }
    // One report for each of the two broken sources.
    ASSERT_EQ(failureTexts.size(), 2u);
    EXPECT_FALSE(failureTexts[0].empty());
    EXPECT_EQ(GameStandInShaderFailures(), 0u);
    emu_CustomShaderCreate("not a fragment shader", "not a vertex shader");
    renderQueue->Flush();
    // With the word restored, the same two failures go to the game's own counter.
    EXPECT_EQ(GameStandInShaderFailures(), 2u);
}

// The position passes through untransformed, so the vertices must already be in clip coordinates.
constexpr char kFillVertex[] = "attribute vec4 a_Position;\nvoid main() { gl_Position = a_Position; }\n";
// The output is the uniform alone, so the colour in the frame proves that the value reached the
// program.
constexpr char kFillFragment[] =
    "precision mediump float;\nuniform vec4 u_settings;\nvoid main() { gl_FragColor = u_settings; }\n";

void* fillShader = nullptr;
void* oldSelect = nullptr;
std::atomic<int> selectedFill{0};
// -1 means that the program was not current after the select; the test expects a value above 0.
std::atomic<int32_t> currentAfterSelect{-1};

// As a mod's select hook: the game's select, then the record's slot 3 location.
void SelectAndLocate(void* handleAddress)
{
    reinterpret_cast<void (*)(void*)>(oldSelect)(handleAddress);
    // The argument is the address of the handle, and the handle in turn points at a word that
    // holds the record's address, so two reads lead to the record.
    void* handle = *static_cast<void**>(handleAddress);
    // Other shaders keep their records untouched, and the count covers the fill shader alone.
    if (handle != fillShader) return;
    char* record = *static_cast<char**>(handle);
    // The record holds the GL program's name at byte 1000.
    const int32_t program = At<int32_t>(record, 1000);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    currentAfterSelect = current == program ? program : -1;
    // Slots are 28 bytes apart with the location at byte 4, so slot 3's lies at 88. ComposeFill
    // sets its colour through this slot.
    At<int32_t>(record, 28 * 3 + 4) = glGetUniformLocation(static_cast<GLuint>(program), "u_settings");
    ++selectedFill;
}

void ComposeFill(void* handle)
{
    emu_CustomShaderSet(handle);
    emu_CustomShaderSet(fillShader);
    float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Slot 3, four floats: the slot whose location SelectAndLocate fills in when the shader is
    // selected.
    emu_CustomShaderUniform(fillShader, 3, 4, colour);
    colour[0] = 0.0f; // the game copied the values
    emu_glBegin(5);
    SetTargetCoords(true);
    emu_glEnd();
    // Takes the fill shader off again, so that the rest of the frame is not drawn with it.
    emu_CustomShaderSet(nullptr);
}

TEST_P(GameStandIn, CustomShaderDrawsTheFullScreenQuad)
{
    const WordSwap select(ImageBase(), kShaderSelectPointer, reinterpret_cast<void*>(&SelectAndLocate));
    const WordSwap site(ImageBase(), kFrameShaderCallSite, reinterpret_cast<void*>(&ComposeFill));
    // Stored before a shader is created or a frame runs, as SelectAndLocate calls through it.
    oldSelect = select.old();
    selectedFill = 0;
    fillShader = emu_CustomShaderCreate(kFillFragment, kFillVertex);
    GameStandInRunFrames(2);
    // One select of the fill shader in each of the two frames.
    EXPECT_EQ(selectedFill.load(), 2);
    EXPECT_GT(currentAfterSelect.load(), 0);
    int width = 0, height = 0;
    const uint8_t* pixels = GameStandInLastFrame(&width, &height);
    ASSERT_NE(pixels, nullptr);
    // Every fifth pixel in both directions, 7 by 7 points from 0 to 30, enough to show that the
    // quad covers the frame.
    for (int y = 0; y < height; y += 5) {
        for (int x = 0; x < width; x += 5) {
            const uint8_t* p = Pixel(pixels, width, x, y);
            // 0.25 * 255 = 63.75 gives 64, 0.5 gives 127.5 and 0.75 gives 191.25; the tolerance of
            // 1 allows for rounding. Had the later write of 0 been used, red would be 0.
            ASSERT_NEAR(p[0], 64, 1);
            ASSERT_NEAR(p[1], 128, 1);
            ASSERT_NEAR(p[2], 191, 1);
        }
    }
    EXPECT_EQ(GameStandInShaderFailures(), 0u);
}

// --- GL and frames ---------------------------------------------------------------------------

TEST_P(GameStandIn, ScreenSizeIsReadAtEveryFrame)
{
    // The session already runs at 32 by 32; the new size has to take effect at the next frame
    // without a restart.
    GameStandInSetScreenSize(48, 40);
    GameStandInClearTrace();
    GameStandInRunFrames(1);
    int width = 0, height = 0;
    ASSERT_NE(GameStandInLastFrame(&width, &height), nullptr);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 40);
    for (const GameStandInTraceRecord& record : Trace()) {
        if (record.command != 29) continue;
        // No mod channel is installed, so the payload is the game's x, y, width and height, with
        // the width at index 2.
        EXPECT_EQ(record.payload[2], 48);
        EXPECT_EQ(record.payload[3], 40);
    }
}

// --- session ---------------------------------------------------------------------------------

TEST_P(GameStandIn, SessionVariablesReachTheGamesAnswers)
{
    const uint32_t before = CTimer::m_snTimeInMilliseconds;
    GameStandInSetFrameTime(50);
    GameStandInRunFrames(3);
    // Three frames of 50 ms. The unsigned difference is right even if the clock wraps in between.
    EXPECT_EQ(CTimer::m_snTimeInMilliseconds - before, 150u);
    // A session may run across the clock's wrap.
    GameStandInSetTime(0xFFFFFFFFu - 20u);
    GameStandInRunFrames(1);
    EXPECT_EQ(CTimer::m_snTimeInMilliseconds, 29u);
    GameStandInSetFrameTime(33);

    const int held[] = {3, 7};
    GameStandInSetHeldWidgets(held, 2);
    EXPECT_TRUE(CTouchInterface::IsTouched(static_cast<CTouchInterface::WidgetIDs>(7), nullptr, 2));
    EXPECT_FALSE(CTouchInterface::IsTouched(static_cast<CTouchInterface::WidgetIDs>(4), nullptr, 2));
    // An empty list releases what was held, so widget 7 no longer counts as touched.
    GameStandInSetHeldWidgets(nullptr, 0);
    EXPECT_FALSE(CTouchInterface::IsTouched(static_cast<CTouchInterface::WidgetIDs>(7), nullptr, 2));

    GameStandInSetDayNightBalance(0.75f);
    // 0.75 has an exact float form, so plain equality is enough.
    EXPECT_EQ(GetDayNightBalance(), 0.75f);
    GameStandInSetCutscene(true);
    EXPECT_TRUE(CCutsceneMgr::ms_running);
    GameStandInSetCutscene(false);
}

TEST_P(GameStandIn, OverlayCallsAreRecordedAndColoursPassByAddress)
{
    // The fixture hides the HUD, and this test needs its text calls.
    GameStandInShowHud(true);
    GameStandInRunFrames(1);
    std::vector<std::string> printed;
    for (int i = 0; i < GameStandInCallCount(); ++i) {
        const GameStandInCall* call = GameStandInCallAt(i);
        if (std::string(call->function) == "CFont::PrintString") printed.emplace_back(call->text);
    }
    // The HUD's clock and money.
    EXPECT_EQ(printed, (std::vector<std::string>{"00:00", "$00004275"}));

    // As the mod calls it: the colour record's address.
    const uint8_t colour[4] = {10, 20, 30, 40};
    // The exported name describes a colour passed by value, yet the call is made through a pointer
    // type that takes an address; the function must read the four bytes from there.
    reinterpret_cast<void (*)(const uint8_t*)>(Symbol(Game(), "_ZN5CFont8SetColorE5CRGBA"))(colour);
    // The call just made is the last one recorded.
    const GameStandInCall* call = GameStandInCallAt(GameStandInCallCount() - 1);
    ASSERT_EQ(call->argCount, 4);
    // The recorded arguments are the bytes of the record as floats, 10 first and 40 last, so the
    // address was followed and not taken for the colour itself.
    EXPECT_EQ(call->args[0], 10.0f);
    EXPECT_EQ(call->args[3], 40.0f);
}

} // namespace
