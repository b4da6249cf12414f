// The bytes each effect moves per frame at 1920 x 1080, counted from its recorded pass sequence:
// a capture reads the RGBA8 framebuffer (4 bytes a pixel) and writes an RGB8 texture (3); a draw
// reads every texel its shader fetches (3 bytes from a colour texture, 4 from the depth texture,
// each fetch counted, with no cache assumed) and writes the framebuffer (4).
#include <cstdio>
#include <map>

#include "bench/bench_util.h"
#include "bench/effect_passes.h"
#include "renderer/frame_targets.h"
#include "settings/effect_settings.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFramebufferBytes = 4;
constexpr double kColourTextureBytes = 3;
constexpr double kDepthTextureBytes = 4;

struct Traffic {
    double captures = 0;
    double reads = 0;
    double writes = 0;
};

Traffic Count(const std::vector<bench::PassStep>& steps)
{
    const double pixels = static_cast<double>(kWidth) * kHeight;
    Traffic traffic;
    uint32_t activeUnit = GL_TEXTURE0;
    std::map<uint32_t, uint32_t> bound; // unit enum -> frame texture name
    const bench::EffectProgram* program = nullptr;
    for (const bench::PassStep& step : steps) {
        switch (step.kind) {
        case bench::PassStep::SelectUnit:
            activeUnit = step.value;
            break;
        case bench::PassStep::Bind:
            bound[activeUnit] = step.value;
            break;
        case bench::PassStep::Capture:
            traffic.captures += pixels * (kFramebufferBytes + kColourTextureBytes);
            break;
        case bench::PassStep::Use:
            program = bench::ProgramOf(step.program);
            break;
        case bench::PassStep::Uniform:
            break;
        case bench::PassStep::Draw:
            traffic.writes += pixels * kFramebufferBytes;
            if (program == nullptr) break;
            for (const bench::SamplerTaps& sampler : program->taps) {
                const auto texture = bound.find(GL_TEXTURE0 + sampler.unit);
                const bool depth = texture != bound.end() && texture->second == kDepthTexture;
                traffic.reads +=
                    pixels * sampler.taps(kHeight) * (depth ? kDepthTextureBytes : kColourTextureBytes);
            }
            break;
        }
    }
    return traffic;
}

std::string Megabytes(double bytes) { return bench::Cell(bytes / 1e6, 1); }

} // namespace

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
}
