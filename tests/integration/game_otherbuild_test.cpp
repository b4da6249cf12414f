// The variant of libGTASA.so laid out as another build of the game: its fixed offsets and queue
// words sit 0x40 further on, its compositor call site holds another callee, and it still runs.
#include <gtest/gtest.h>

#include "game_standin_support.h"
#include "standin_game.h"

namespace {

using namespace game_test;

// The tests look both at an offset as it stands, where nothing may be found, and at the same
// offset plus this, where the value must be.
constexpr uint32_t kShift = 0x40;

void* Game()
{
    // Loaded once, at the first call, and shared by both tests. A failed load is kept as null too,
    // so each test asserts on the handle before looking up a symbol.
    static void* const handle = dlopen(LV_GAME_STANDIN_OTHERBUILD, RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

// The cast checks nothing: `Fn` must spell out the exact signature of the function named.
template <class Fn> Fn Control(const char* name) { return reinterpret_cast<Fn>(Symbol(Game(), name)); }

uintptr_t ImageBase() { return *static_cast<uintptr_t*>(Symbol(Game(), kImageBaseSymbol)); }

TEST(GameStandInOtherBuild, FixedOffsetsAreMoved)
{
    ASSERT_NE(Game(), nullptr) << dlerror();
    const uintptr_t base = ImageBase();
    for (const uint32_t offset :
        {kShaderFailureCallSite, kFrameShaderCallSite, kShaderSelectPointer, kShadowPassPointer}) {
        EXPECT_EQ(StoredWord(base, offset), nullptr) << std::hex << offset;
        EXPECT_NE(StoredWord(base, offset + kShift), nullptr) << std::hex << offset;
    }
    void* callee = StoredWord(base, kFrameShaderCallSite + kShift);
    EXPECT_NE(callee, Symbol(Game(), "_Z19emu_CustomShaderSetPv"));

    bool moved = false, original = false;
    const auto* slots = static_cast<const StandInHookSlot*>(Symbol(Game(), kHookSlotsSymbol));
    // The table ends at an entry with a null target. Both flags are needed: one shows that the
    // moved address is listed, the other that the unmoved one is not.
    for (const StandInHookSlot* slot = slots; slot->target != nullptr; ++slot) {
        moved = moved || slot->target == reinterpret_cast<void*>(base + kTextureSetUpFunction + kShift);
        original = original || slot->target == reinterpret_cast<void*>(base + kTextureSetUpFunction);
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(original);
}

TEST(GameStandInOtherBuild, QueueWordsAreMovedAndFramesRun)
{
    ASSERT_NE(Game(), nullptr) << dlerror();
    const GameStandInOptions options{32, 32, true, false};
    ASSERT_TRUE(Control<bool (*)(const GameStandInOptions*)>("GameStandInStart")(&options));
    char* queue = *static_cast<char**>(Symbol(Game(), "renderQueue"));
    EXPECT_EQ(At<uint8_t>(queue, kQueueMode + kShift), 1);
    EXPECT_EQ(At<uint8_t>(queue, kQueueCommitLock + kShift), 1);
    EXPECT_NE(At<uint32_t>(queue, kQueueCursor + kShift), 0u);
    // Read before any frame is run, so these are the values the start leaves: cursor and position
    // equal, the limit above them.
    EXPECT_EQ(At<uint32_t>(queue, kQueueCursor + kShift), At<uint32_t>(queue, kQueuePosition + kShift));
    EXPECT_GT(At<uint32_t>(queue, kQueueLimit + kShift), At<uint32_t>(queue, kQueuePosition + kShift));
    // Nothing of the normal build's layout is there.
    for (const uint32_t offset : {kQueueMutex, kQueueLimit, kQueuePosition, kQueueCursor}) {
        EXPECT_EQ(At<uint32_t>(queue, offset), 0u) << std::hex << offset;
    }
    Control<void (*)(int)>("GameStandInRunFrames")(2);
    EXPECT_NE(Control<const uint8_t* (*)(int*, int*)>("GameStandInLastFrame")(nullptr, nullptr), nullptr);
    // One handler run for each of the two frames.
    EXPECT_EQ(Control<uint32_t (*)()>("GameStandInViewportHandlerRuns")(), 2u);
    Control<void (*)()>("GameStandInShutdown")();
}

} // namespace
