// The bytes each effect moves per frame at 1920 x 1080, counted from its recorded pass sequence:
// a capture reads the RGBA8 framebuffer (4 bytes a pixel) and writes an RGB8 texture (3); a draw
// reads every texel its shader fetches (3 bytes from a colour texture, 4 from the depth texture,
// each fetch counted, with no cache assumed) for every pixel of its target, and writes the
// target (4 bytes a pixel for the framebuffer, 3 for the fast path's RGB8 targets); the fast
// path's linear downsampling reads four source texels for each pixel it writes. Then every effect
// on, on both paths.
#include <cstdio>
#include <map>

#include "bench/bench_util.h"
#include "bench/effect_bytes.h"
#include "bench/effect_passes.h"
#include "host/render_channel.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "settings/effect_settings.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFramebufferBytes = 4;
constexpr double kColourTextureBytes = 3;
constexpr double kDepthTextureBytes = 4;
constexpr double kFastTargetBytes = 3; // RGB8, as the frame textures

struct Traffic {
    double captures = 0;
    double reads = 0;
    double writes = 0;
};

// A texture a sampler reads: a frame texture by its name, or a fast path target.
struct Source {
    uint32_t frameTexture = 0;
    int32_t fastTarget = -1;
};

double TargetPixels(int32_t target)
{
    if (target == HostTarget) return static_cast<double>(kWidth) * kHeight;
    return static_cast<double>(FastTargetSide(target, kWidth)) * FastTargetSide(target, kHeight);
}

// A blur's taps follow the height of the target it draws into.
int TargetHeight(int32_t target) { return target == HostTarget ? kHeight : FastTargetSide(target, kHeight); }

Traffic Count(const std::vector<bench::PassStep>& steps)
{
    const double pixels = static_cast<double>(kWidth) * kHeight;
    Traffic traffic;
    uint32_t activeUnit = GL_TEXTURE0;
    std::map<uint32_t, Source> bound; // unit enum -> texture
    const bench::EffectProgram* program = nullptr;
    int32_t target = HostTarget;
    for (const bench::PassStep& step : steps) {
        switch (step.kind) {
        case bench::PassStep::SelectUnit:
            activeUnit = step.value;
            break;
        case bench::PassStep::Bind:
            bound[activeUnit] = Source{step.value, -1};
            break;
        case bench::PassStep::Capture:
            traffic.captures += pixels * (kFramebufferBytes + kColourTextureBytes);
            break;
        case bench::PassStep::Use:
            program = bench::ProgramOf(step.program);
            break;
        case bench::PassStep::Uniform:
            break;
        case bench::PassStep::Command: {
            const auto type = static_cast<RenderCommandType>(step.words[0]);
            if (type == DrawInto) {
                target = step.words[1];
                if (step.words[2] >= 0) bound[activeUnit] = Source{0, step.words[2]};
            }
            if (type == BindTarget) bound[activeUnit] = Source{0, step.words[1]};
            if (type == ScaleTarget) {
                const double written = TargetPixels(step.words[2]);
                traffic.reads += written * 4 * kFastTargetBytes;
                traffic.writes += written * kFastTargetBytes;
            }
            break;
        }
        case bench::PassStep::Draw: {
            const double drawn = TargetPixels(target);
            traffic.writes += drawn * (target == HostTarget ? kFramebufferBytes : kFastTargetBytes);
            if (program == nullptr) break;
            for (const bench::SamplerTaps& sampler : program->taps) {
                const auto texture = bound.find(GL_TEXTURE0 + sampler.unit);
                double bytes = kColourTextureBytes;
                if (texture != bound.end() && texture->second.frameTexture == kDepthTexture)
                    bytes = kDepthTextureBytes;
                if (texture != bound.end() && texture->second.fastTarget >= 0) bytes = kFastTargetBytes;
                traffic.reads += drawn * sampler.taps(TargetHeight(target)) * bytes;
            }
            break;
        }
        }
    }
    return traffic;
}

std::string Megabytes(double bytes) { return bench::Cell(bytes / 1e6, 1); }

} // namespace

double TapCountBytes(const std::vector<bench::PassStep>& steps)
{
    const Traffic t = Count(steps);
    return t.captures + t.reads + t.writes;
}

void RunEffectBytesBench()
{
    bench::PrintSection("bytes moved per frame at 1920 x 1080, settings' defaults (MB = 10^6 bytes)");
    if (!EffectSettingsBound()) {
        std::printf("skipped: the effect settings are not bound\n");
        return;
    }
    bench::MakeEffectPrograms();
    std::vector<bench::TableRow> rows;
    for (const bench::Effect& effect : bench::Effects()) {
        const std::vector<bench::PassStep> steps = bench::RecordEffect(effect, kWidth, kHeight);
        const Traffic t = Count(steps);
        rows.push_back({effect.name,
            {std::to_string(bench::CountOf(steps, bench::PassStep::Capture)),
                std::to_string(bench::CountOf(steps, bench::PassStep::Draw)),
                std::to_string(bench::TexelsPerPixel(steps, kHeight)), Megabytes(t.captures),
                Megabytes(t.reads), Megabytes(t.writes), Megabytes(t.captures + t.reads + t.writes)}});
    }
    bench::PrintTable(
        {"effect", "captures", "draws", "texels/px", "capture MB", "tex read MB", "fb write MB", "total MB"},
        rows);

    // Every effect on, the path as designed against the fast path.
    std::vector<bench::TableRow> paths;
    double totals[2] = {};
    for (const bool fast : {false, true}) {
        MiscFastPath->SetBool(fast);
        const std::vector<bench::PassStep> steps = bench::RecordFrame(kWidth, kHeight);
        MiscFastPath->SetBool(false);
        const Traffic t = Count(steps);
        totals[fast] = t.captures + t.reads + t.writes;
        paths.push_back({fast ? "every effect, fast path" : "every effect, as designed",
            {std::to_string(bench::CountOf(steps, bench::PassStep::Capture)),
                std::to_string(bench::CountOf(steps, bench::PassStep::Draw)), Megabytes(t.captures),
                Megabytes(t.reads), Megabytes(t.writes), Megabytes(totals[fast])}});
    }
    bench::PrintTable(
        {"path", "captures", "draws", "capture MB", "tex read MB", "write MB", "total MB"}, paths);
    const double ratio = totals[1] / totals[0];
    std::printf("bytes per frame, fast path / as designed: %.3f (target 0.25)%s\n", ratio,
        ratio <= 0.25 ? "" : "  over target");
}
