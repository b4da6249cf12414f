// The GPU timers' figures as the game thread reads them while the render thread publishes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "settings/gpu_figures.h"

namespace {

GpuFigureSet SetOf(int k)
{
    GpuFigureSet figures{};
    figures.state = GpuTimerState::Running;
    figures.frames = k;
    for (float& ms : figures.milliseconds) ms = static_cast<float>(k);
    figures.frameMilliseconds = static_cast<float>(k);
    return figures;
}

// Every set read is one the render thread published whole, and none older than one read before.
TEST(GpuFigures, AReaderTakesWholeSetsWhileTheyArePublished)
{
    constexpr int kSets = 20000;
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int k = 1; k <= kSets; ++k) PublishGpuFigures(SetOf(k));
        done.store(true);
    });
    int last = 0, mixed = 0;
    while (!done.load()) {
        const GpuFigureSet figures = ReadGpuFigures();
        const auto k = static_cast<float>(figures.frames);
        for (float ms : figures.milliseconds) mixed += ms != k;
        mixed += figures.frameMilliseconds != k;
        EXPECT_GE(figures.frames, last);
        last = figures.frames;
    }
    render.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(ReadGpuFigures().frames, kSets);
    PublishGpuFigures({});
}

TEST(GpuFigures, TheModsTotalAndTheFrameAddTheTimers)
{
    GpuFigureSet figures{};
    figures.milliseconds[0] = 1.0f;
    figures.milliseconds[TimerCombined] = 2.0f;
    figures.milliseconds[TimerGame] = 4.0f;
    EXPECT_EQ(ModMilliseconds(figures), 3.0f);
    EXPECT_EQ(FrameGpuMilliseconds(figures), 7.0f);
    EXPECT_STREQ(GpuTimerLabel(0), "FXAA");
    EXPECT_STREQ(GpuTimerLabel(TimerCombined), "Per-pixel (fast)");
    EXPECT_STREQ(GpuTimerLabel(TimerGame), "Game");
}

} // namespace
