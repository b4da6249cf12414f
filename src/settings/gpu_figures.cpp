#include "settings/gpu_figures.h"

#include "modframe/log_texts.h"
#include "settings/effect_settings.h"

const char* GpuTimerLabel(int32_t timer)
{
    if (timer < kEffectCount) return EffectRows[timer].statsLabel;
    return timer == TimerCombined ? kCombinedStatsLabel : "Game";
}

bool StatsPageShown = false;

namespace {

// A sequence lock: odd while the render thread writes a set, so that a reader never takes half of
// one set and half of the next. Every word is an atomic of its own.
struct PublishedFigures {
    std::atomic<uint32_t> sequence{0};
    std::atomic<int32_t> state{static_cast<int32_t>(GpuTimerState::Unknown)};
    std::atomic<int32_t> frames{0};
    std::atomic<float> milliseconds[kGpuTimerCount] = {};
    std::atomic<float> frameMilliseconds{0.0f};
} published;

GpuFigureSet ReadOnce()
{
    GpuFigureSet figures{};
    figures.state = static_cast<GpuTimerState>(published.state.load(std::memory_order_acquire));
    figures.frames = published.frames.load(std::memory_order_acquire);
    for (int timer = 0; timer < kGpuTimerCount; ++timer)
        figures.milliseconds[timer] = published.milliseconds[timer].load(std::memory_order_acquire);
    figures.frameMilliseconds = published.frameMilliseconds.load(std::memory_order_acquire);
    return figures;
}

} // namespace

// The words are stored with release after the odd count and loaded with acquire before the count is
// read again: a reader that takes any word of a newer set sees the count changed.
void PublishGpuFigures(const GpuFigureSet& figures)
{
    const uint32_t start = published.sequence.load(std::memory_order_relaxed) + 1;
    published.sequence.store(start, std::memory_order_relaxed);
    published.state.store(static_cast<int32_t>(figures.state), std::memory_order_release);
    published.frames.store(figures.frames, std::memory_order_release);
    for (int timer = 0; timer < kGpuTimerCount; ++timer)
        published.milliseconds[timer].store(figures.milliseconds[timer], std::memory_order_release);
    published.frameMilliseconds.store(figures.frameMilliseconds, std::memory_order_release);
    published.sequence.store(start + 1, std::memory_order_release);
}

GpuFigureSet ReadGpuFigures()
{
    // A write takes a few stores; a reader that keeps meeting one gives up rather than hold the
    // game's frame, and takes the set it read whole last time.
    static GpuFigureSet lastWhole{};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint32_t before = published.sequence.load(std::memory_order_acquire);
        const GpuFigureSet figures = ReadOnce();
        if (before % 2 == 0 && published.sequence.load(std::memory_order_relaxed) == before) {
            lastWhole = figures;
            break;
        }
    }
    return lastWhole;
}

float ModMilliseconds(const GpuFigureSet& figures)
{
    float total = 0.0f;
    for (int timer = 0; timer < kModTimerCount; ++timer) total += figures.milliseconds[timer];
    return total;
}

float FrameGpuMilliseconds(const GpuFigureSet& figures)
{
    return ModMilliseconds(figures) + figures.milliseconds[TimerGame];
}

void LogGpuFigures(const GpuFigureSet& figures)
{
    if (figures.state == GpuTimerState::Missing) {
        logline::GpuTimerMissing(kNoGpuTimerText);
        return;
    }
    if (figures.frames == 0) {
        logline::GpuTimeNotMeasured();
        return;
    }
    const float frame = FrameGpuMilliseconds(figures);
    for (int timer = 0; timer < kModTimerCount; ++timer) {
        const float ms = figures.milliseconds[timer];
        // Every effect has its line; the fast path's one per-pixel draw only where it ran.
        if (timer == TimerCombined && ms == 0.0f) continue;
        logline::GpuTimeOfEffect(GpuTimerLabel(timer), static_cast<double>(ms),
            frame > 0.0f ? 100.0 * static_cast<double>(ms / frame) : 0.0, figures.frames);
    }
    const double perSecond =
        figures.frameMilliseconds > 0.0f ? 1000.0 / static_cast<double>(figures.frameMilliseconds) : 0.0;
    logline::GpuTimeOfFrame(static_cast<double>(frame), static_cast<double>(ModMilliseconds(figures)),
        static_cast<double>(figures.milliseconds[TimerGame]), perSecond);
}
