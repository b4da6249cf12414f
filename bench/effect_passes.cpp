#include "bench/effect_passes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "recording_host.h"
#include "renderer/compositor.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/per_pixel.h"
#include "renderer/render_thread/fast_targets.h"
#include "settings/effect_settings.h"

namespace bench {

namespace {

// A blur draw reads its centre and, on either side, every texel closer than 2.5 standard
// deviations (less a hundredth of a texel), in rounds of four, one round at least.
int BlurTaps(float sigma)
{
    const int side = std::max(1, static_cast<int>(std::ceil(2.5f * sigma - 0.01f)) - 1);
    return 1 + 2 * ((side + 3) / 4 * 4);
}

} // namespace

const std::vector<EffectProgram>& EffectProgramTable()
{
    // The fetches of each shader file. FXAA on an edge (nearly every pixel of the benches' noise
    // is one): its centre, four neighbours and four diagonals, a pair each way for every texel
    // of the max span (8), the neighbour it blends with. Each blur's standard deviation is a
    // share of the screen height (bloom's times the radius). Depth of field: the sharp copy and
    // its eight neighbours for the light level, the blurred copy, the depth. Emboss: its centre
    // and two neighbours. Sharpen: its centre and four neighbours.
    static const std::vector<EffectProgram> table = {
        {&EffectProgramHandles::grading, "grading.glsl", {{DiffuseUnit, [](int) { return 1; }}}},
        {&EffectProgramHandles::fxaa, "fxaa.glsl", {{DiffuseUnit, [](int) { return 10 + 4 * 8; }}}},
        {&EffectProgramHandles::colorCorrection, "colorCorrection.glsl",
            {{DiffuseUnit, [](int) { return 1; }}}},
        {&EffectProgramHandles::vignette, "vignette.glsl", {{DiffuseUnit, [](int) { return 1; }}}},
        {&EffectProgramHandles::bloom, "bloom.glsl",
            {{DiffuseUnit, [](int) { return 1; }}, {BlurTextureUnit, [](int) { return 1; }}}},
        {&EffectProgramHandles::bloomBlur, "bloom_blur.glsl",
            {{DiffuseUnit,
                [](int height) { return BlurTaps(ReadFloat(BloomBlurRadius) * height / 200.0f); }}},
            3},
        {&EffectProgramHandles::bloomDarken, "bloom_darken.glsl", {{DiffuseUnit, [](int) { return 1; }}}},
        {&EffectProgramHandles::dof, "DOF.glsl",
            {{DiffuseUnit, [](int) { return 9 + 16; }}, {BlurTextureUnit, [](int) { return 1; }},
                {DepthTextureUnit, [](int) { return 1 + 16; }}}},
        {&EffectProgramHandles::dofBlur, "DOF_blur.glsl",
            {{DiffuseUnit, [](int height) { return BlurTaps(1.15f * height / 100.0f); }}}, 2},
        {&EffectProgramHandles::emboss, "emboss.glsl", {{DiffuseUnit, [](int) { return 3; }}}},
        {&EffectProgramHandles::trails, "trails.glsl",
            {{DiffuseUnit, [](int) { return 1; }}, {PrevFrameTextureUnit, [](int) { return 1; }}}},
        {&EffectProgramHandles::sharpen, "sharpen.glsl", {{DiffuseUnit, [](int) { return 5; }}}},
    };
    return table;
}

const std::vector<CombinedDraw>& CombinedDraws()
{
    // Each effect of a draw reads the image as the ones before it leave it, at as many points as
    // its own program fetches; trails reads the previous frame once.
    static const std::vector<CombinedDraw> draws = [] {
        std::vector<CombinedDraw> made;
        // The set of a frame with every effect on (depth of field then draws its own result).
        FrameEffects every{};
        for (bool& on : every.on) on = true;
        PixelEffectSet sets[kPixelEffectCount];
        const int count = PixelDrawsOf(PixelEffectsOf(every), sets);
        for (int draw = 0; draw < count; ++draw) {
            if (PixelEffectCountOf(sets[draw]) < 2) continue;
            std::vector<const EffectProgram*> programs;
            for (int effect = 0; effect < kPixelEffectCount; ++effect) {
                if ((sets[draw] & (1u << effect)) == 0) continue;
                // The effect's first program, the one that draws its result (bloom's add).
                for (const ProgramRow& row : ProgramRows) {
                    if (row.effect != PixelEffects[effect]) continue;
                    for (const EffectProgram& program : EffectProgramTable()) {
                        if (std::string(program.file) == row.file) programs.push_back(&program);
                    }
                    break;
                }
            }
            EffectProgram program = {
                nullptr, kCombinedShaderFile, {{DiffuseUnit, [programs](int height) {
                                                    int fetches = 1;
                                                    for (const EffectProgram* each : programs)
                                                        fetches *= each->taps[0].taps(height);
                                                    return fetches;
                                                }}}};
            // Its other textures (bloom's layer, the previous frame) as each effect's program reads
            // them, at every point an effect after it reads the image.
            for (size_t each = 0; each < programs.size(); ++each) {
                const std::vector<const EffectProgram*> after(programs.begin() + each + 1, programs.end());
                for (const SamplerTaps& taps : programs[each]->taps) {
                    if (taps.unit == DiffuseUnit) continue;
                    program.taps.push_back({taps.unit, [taps, after](int height) {
                                                int fetches = taps.taps(height);
                                                for (const EffectProgram* later : after)
                                                    fetches *= later->taps[0].taps(height);
                                                return fetches;
                                            }});
                }
            }
            made.push_back({sets[draw], false, rechost::MakeProgram(200 + draw), program});
        }
        // Each effect alone that reads only its own pixel, drawn in place where the context
        // allows it: its pixel comes from the framebuffer, not from a texture.
        for (int effect = 0; effect < kPixelEffectCount; ++effect) {
            const PixelEffectSet alone = 1u << effect;
            if (!CanDrawInPlace(alone)) continue;
            EffectProgram program = {nullptr, kCombinedShaderFile, {}};
            if (PixelEffects[effect] == EffectId::Trails)
                program.taps.push_back({PrevFrameTextureUnit, [](int) { return 1; }});
            made.push_back({alone, true, rechost::MakeProgram(220 + effect), program});
        }
        return made;
    }();
    return draws;
}

const FastProgram& BloomLayerDraw()
{
    // Each pixel of the layer's level reads the frame texels of its square.
    static const FastProgram draw = {rechost::MakeProgram(230),
        {nullptr, "bloom_darken.glsl", {{DiffuseUnit, [](int) { return 1 << (2 * kLayerLevel); }}}}};
    return draw;
}

const EffectProgram* ProgramOf(CustomShaderHandle handle)
{
    if (handle == nullptr) return nullptr;
    if (handle == BloomLayerDraw().handle) return &BloomLayerDraw().program;
    for (const CombinedDraw& draw : CombinedDraws()) {
        if (handle == draw.handle) return &draw.program;
    }
    for (const EffectProgram& program : EffectProgramTable()) {
        if (EffectPrograms.handles.*program.handle == handle) return &program;
    }
    return nullptr;
}

const std::vector<Effect>& Effects()
{
#define LV_BENCH_EFFECT(id, entry, kind, page, label) {label, &(entry)},
    static const std::vector<Effect> effects = {LV_EFFECTS(LV_BENCH_EFFECT)};
#undef LV_BENCH_EFFECT
    return effects;
}

void MakeEffectPrograms()
{
    static EffectProgramHandles made = {};
    if (made.grading == nullptr) {
        int32_t name = 100;
        for (const EffectProgram& program : EffectProgramTable())
            made.*program.handle = rechost::MakeProgram(name++);
    }
    EffectPrograms.handles = made;
    for (const CombinedDraw& draw : CombinedDraws()) SetPixelProgram(draw.effects, draw.inPlace, draw.handle);
    SetBloomLayerProgram(BloomLayerDraw().handle);
}

namespace {

// The recording host's events as the steps the benches replay or count.
std::vector<PassStep> RecordedSteps()
{
    std::vector<PassStep> steps;
    for (const rechost::Event& event : rechost::Events()) {
        if (event.call == "packet") {
            const auto type = static_cast<RenderCommandType>(event.words[0]);
            const auto argument = static_cast<uint32_t>(event.words[1]);
            if (type == ActiveTexture) steps.push_back({PassStep::SelectUnit, argument, nullptr, {}, {}});
            if (type == BindTexture) steps.push_back({PassStep::Bind, argument, nullptr, {}, {}});
            if (type == CopyScreen) steps.push_back({PassStep::Capture, 0, nullptr, {}, {}});
            if (type >= StartFastFrame) {
                PassStep command{PassStep::Command, 0, nullptr, {}, {}};
                command.words.assign(event.words.begin(), event.words.end());
                steps.push_back(command);
            }
        } else if (event.call == "emu_CustomShaderSet") {
            steps.push_back({PassStep::Use, 0, const_cast<CustomShaderHandle>(event.handle), {}, {}});
        } else if (event.call == "emu_CustomShaderUniform") {
            steps.push_back({PassStep::Uniform, static_cast<uint32_t>(event.words[0]),
                const_cast<CustomShaderHandle>(event.handle), event.values, {}});
        } else if (event.call == "emu_glEnd") {
            steps.push_back({PassStep::Draw, 0, nullptr, {}, {}});
        }
    }
    return steps;
}

} // namespace

std::vector<PassStep> RecordEffect(const Effect& effect, int width, int height)
{
    std::vector<bool> wasOn;
    for (const Effect& other : Effects()) {
        wasOn.push_back(ReadSwitch(*other.enable));
        (*other.enable)->SetBool(&other == &effect);
    }
    rechost::Install();
    rechost::screen = RsGlobalView{0, width, height};
    ComposeFrame(nullptr);
    for (size_t i = 0; i < Effects().size(); ++i) (*Effects()[i].enable)->SetBool(wasOn[i]);
    return RecordedSteps();
}

std::vector<PassStep> RecordFrame(int width, int height)
{
    std::vector<bool> wasOn;
    for (const Effect& effect : Effects()) {
        wasOn.push_back(ReadSwitch(*effect.enable));
        (*effect.enable)->SetBool(true);
    }
    const uint32_t sizeBefore = FastTargetsSize.load();
    FastTargetsSize.store(PackedSize(width, height));
    rechost::Install();
    rechost::screen = RsGlobalView{0, width, height};
    ComposeFrame(nullptr);
    FastTargetsSize.store(sizeBefore);
    for (size_t i = 0; i < Effects().size(); ++i) (*Effects()[i].enable)->SetBool(wasOn[i]);
    return RecordedSteps();
}

int CountOf(const std::vector<PassStep>& steps, PassStep::Kind kind)
{
    int count = 0;
    for (const PassStep& step : steps) count += step.kind == kind;
    return count;
}

int TexelsPerPixel(const std::vector<PassStep>& steps, int height)
{
    int texels = 0;
    const EffectProgram* program = nullptr;
    for (const PassStep& step : steps) {
        if (step.kind == PassStep::Use) program = ProgramOf(step.program);
        if (step.kind != PassStep::Draw || program == nullptr) continue;
        for (const SamplerTaps& sampler : program->taps) texels += sampler.taps(height);
    }
    return texels;
}

} // namespace bench
