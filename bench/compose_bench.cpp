// The game-thread cost of ComposeFrame with every effect on, against the floor of the same work
// done bare: the same packet words with the same fences and the same host calls in the same
// order, straight-line, with no settings read and no decisions made. The host functions do
// nothing and the queue is rewound before each frame. Before timing, both are run once against
// the recording host and must give the same events.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bare_push.h"
#include "bench/bench_util.h"
#include "bench/effect_passes.h"
#include "host/render_channel.h"
#include "recording_host.h"
#include "renderer/compositor.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/per_pixel.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "settings/effect_settings.h"

namespace {

constexpr int kFramesPerRound = 2000;

// Room for one frame's packets.
struct Queue {
    RenderQueueView view;
    // Room for 128 packets of 7 words. BareFrame pushes 44 packets, or 308 words, and both loops
    // start each frame at the buffer's beginning, so frames do not add up.
    uint32_t buffer[128 * 7];
};
Queue queue;
uint32_t queueObject = 0;
// The one screen size for both sides: the host table points here, MakeFloor derives its texel
// steps from it, and FloorMatchesFrame copies it to the recording host. If these differed, the
// uniform values would no longer match.
RsGlobalView screen{0, 1280, 720};
uint8_t noCutscene = 0;

// The address has to fit in 32 bits, because BarePush turns this value back into a pointer and
// writes through it.
uint32_t BufferStart() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(queue.buffer)); }

void NoHostCall(void*) { }
void NoShaderSet(CustomShaderHandle) { }
void NoUniform(CustomShaderHandle, unsigned int, int, float*) { }
void NoBegin(unsigned int) { }
void NoEnd() { }
void NoTargetCoords(bool) { }
float NoBalance() { return 0.0f; }

// Runs after FloorMatchesFrame, which needs the recording host. From here on a host call costs
// only the call through its pointer, the same for the frame and the floor.
void InstallNoOpHost()
{
    queue.view = RenderQueueView{};
    queue.view.hasRenderThread = 1;
    queue.view.commitWithMutex = 0;
    queue.view.position = BufferStart();
    queue.view.cursor = BufferStart();
    // This is not the end of the buffer. The rewind before each frame is what keeps the packets
    // inside it.
    queue.view.limit = 0xFFFFFFFFu - 4096;
    queueObject = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&queue.view));
    ChannelHost.renderQueue = &queueObject;
    ChannelHost.OS_MutexObtain = NoHostCall;
    ChannelHost.OS_MutexRelease = NoHostCall;
    ChannelHost.RenderQueue_Process = NoHostCall;
    ChannelHost.RenderQueue_Flush = NoHostCall;
    RendererHost.RsGlobal = &screen;
    RendererHost.CCutsceneMgr_ms_running = &noCutscene;
    RendererHost.emu_CustomShaderSet = NoShaderSet;
    RendererHost.emu_CustomShaderUniform = NoUniform;
    RendererHost.emu_glBegin = NoBegin;
    RendererHost.emu_glEnd = NoEnd;
    RendererHost.SetTargetCoords = NoTargetCoords;
    RendererHost.GetDayNightBalance = NoBalance;
}

#define LV_EFFECT_SWITCH(id, entry, kind, page, label) &(entry),
// Each item is the address of a setting's pointer, not the pointer itself, so the pointer is read
// when RunComposeBench uses the table, after it has checked that the settings are bound.
ConfigEntry** const kEffectSwitches[] = {LV_EFFECTS(LV_EFFECT_SWITCH)};
#undef LV_EFFECT_SWITCH

// What the floor passes: the programs and the uniform values of the settings as they stand,
// worked out once, before timing.
struct Floor {
    // A copy of the handles as they stand when MakeFloor runs, so the programs have to be given
    // before that call.
    EffectProgramHandles p;
    float fxaaTexel[3], fxaaSettings[3];
    float dofStepX[2], dofStepY[2], dofSettings[3];
    float darken[2], blurX[3], blurY[3], bloom[2];
    float sharpen[1], sharpenSize[2];
    float colour[4], hue[1];
    float vignette[2];
    float embossSize[2], emboss[3];
    float trails[1];
};
Floor floorData;

// Takes a snapshot: a setting, program or screen size changed after this call does not reach the
// floor, and FloorMatchesFrame would then see different uniform values.
void MakeFloor()
{
    Floor& f = floorData;
    f.p = EffectPrograms.handles;
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    const float fxaaTexel[3] = {1.0f / w, 1.0f / h, 0.0f};
    // The two reduce settings are passed as reciprocals, so a setting of 8 goes to the program as
    // 0.125. Dividing here keeps that work out of the timed floor.
    const float fxaaSettings[3] = {
        ReadFloat(FxaaMaxSpan), 1.0f / ReadFloat(FxaaMulReduce), 1.0f / ReadFloat(FxaaMinReduce)};
    const float dofSettings[3] = {ReadFloat(DofFocusDistance), ReadFloat(DofNear), ReadFloat(DofFar)};
    const float radius = ReadFloat(BloomBlurRadius);
    const float colour[4] = {ReadFloat(ColorCorrectionBrightness), ReadFloat(ColorCorrectionSaturation),
        ReadFloat(ColorCorrectionContrast), ReadFloat(ColorCorrectionGamma)};
    const float emboss[3] = {ReadFloat(EmbossPower), ReadFloat(EmbossOffset), ReadFloat(EmbossAngle)};
    std::copy(fxaaTexel, fxaaTexel + 3, f.fxaaTexel);
    std::copy(fxaaSettings, fxaaSettings + 3, f.fxaaSettings);
    // A blur step is one texel along one axis: 1/1280 = 0.00078125 across, 1/720 or about 0.00139
    // down, and 0 on the other axis. Bloom's steps below carry the radius as a third component.
    f.dofStepX[0] = 1.0f / w;
    f.dofStepX[1] = 0.0f;
    f.dofStepY[0] = 0.0f;
    f.dofStepY[1] = 1.0f / h;
    std::copy(dofSettings, dofSettings + 3, f.dofSettings);
    // The day/night balance is 0: the darkness is the setting's.
    f.darken[0] = ReadFloat(BloomDarkness);
    f.darken[1] = ReadFloat(BloomChroma);
    f.blurX[0] = 1.0f / w;
    f.blurX[1] = 0.0f;
    f.blurX[2] = radius;
    f.blurY[0] = 0.0f;
    f.blurY[1] = 1.0f / h;
    f.blurY[2] = radius;
    f.bloom[0] = ReadFloat(BloomPower);
    f.bloom[1] = ReadFloat(BloomChroma);
    f.sharpen[0] = ReadFloat(SharpenStrength);
    f.sharpenSize[0] = w;
    f.sharpenSize[1] = h;
    std::copy(colour, colour + 4, f.colour);
    // The setting is an integer and the program takes a fraction of 255: 51 becomes 0.2. The cast
    // comes first, so the division is not an integer one.
    f.hue[0] = static_cast<float>(ReadInt(ColorCorrectionHue)) / 255.0f;
    f.vignette[0] = ReadFloat(VignettePower);
    f.vignette[1] = ReadFloat(VignetteAspect);
    f.embossSize[0] = w;
    f.embossSize[1] = h;
    std::copy(emboss, emboss + 3, f.emboss);
    f.trails[0] = ReadFloat(MiscTrailsIntensity);
}

// One draw as the host makes it. The order of the three calls counts, since FloorMatchesFrame
// compares the events one by one.
inline void Quad()
{
    RendererHost.emu_glBegin(5);
    RendererHost.SetTargetCoords(true);
    RendererHost.emu_glEnd();
}

// The frame as the settings' defaults with every effect on make it: two blur pairs each for depth
// of field and bloom, no bloom debug.
template <typename Push> void BareFrame(Floor& f, Push push)
{
    // The push is a parameter so that one body serves both uses: FloorMatchesFrame records each
    // packet as an event, and BareFrames writes it with BarePush. When a pass changes its calls or
    // their order, this body has to follow, or the first ratio is not printed.
    const EffectProgramHandles& p = f.p;
    RendererHost.emu_CustomShaderSet(nullptr);

    // A capture takes two packets: the first binds the texture to be filled, the second copies the
    // screen into whatever is bound.
    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.fxaa);
    RendererHost.emu_CustomShaderUniform(p.fxaa, TexelDeltaSlot, 3, f.fxaaTexel);
    RendererHost.emu_CustomShaderUniform(p.fxaa, SettingsSlot, 3, f.fxaaSettings);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);

    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.dofBlur);
    // The blur texture stays bound through the loop below. Each draw blurs along one axis and the
    // copy after it puts the result back in that texture, ready for the next draw.
    push(BindTexture, kBlurTexture);
    push(CopyScreen, 0);
    for (int pair = 0; pair < 2; ++pair) {
        RendererHost.emu_CustomShaderUniform(p.dofBlur, BlurSlot, 2, f.dofStepX);
        Quad();
        push(CopyScreen, 0);
        RendererHost.emu_CustomShaderUniform(p.dofBlur, BlurSlot, 2, f.dofStepY);
        Quad();
        push(CopyScreen, 0);
    }
    RendererHost.emu_CustomShaderSet(p.dof);
    push(BindTexture, kSceneCopyTexture);
    push(ActiveTexture, GL_TEXTURE0 + BlurTextureUnit);
    push(BindTexture, kBlurTexture);
    push(ActiveTexture, GL_TEXTURE0 + DepthTextureUnit);
    push(BindTexture, kDepthTexture);
    // Back to the first unit, because the next effect's BindTexture names no unit: without this
    // packet its scene copy would be bound on the depth unit.
    push(ActiveTexture, GL_TEXTURE0);
    RendererHost.emu_CustomShaderUniform(p.dof, SettingsSlot, 3, f.dofSettings);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);

    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    // The result is dropped. The call is here because the frame makes it, and f.darken already
    // holds the darkness for a balance of 0.
    RendererHost.GetDayNightBalance();
    RendererHost.emu_CustomShaderSet(p.bloomDarken);
    RendererHost.emu_CustomShaderUniform(p.bloomDarken, SettingsSlot, 2, f.darken);
    Quad();
    // Unlike depth of field, which blurs the scene itself, bloom blurs the darkened picture just
    // drawn. The screen serves as scratch space meanwhile, and the scene survives in the scene
    // copy taken above.
    push(BindTexture, kBlurTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.bloomBlur);
    for (int pair = 0; pair < 2; ++pair) {
        RendererHost.emu_CustomShaderUniform(p.bloomBlur, BlurSlot, 3, f.blurX);
        Quad();
        push(CopyScreen, 0);
        RendererHost.emu_CustomShaderUniform(p.bloomBlur, BlurSlot, 3, f.blurY);
        Quad();
        push(CopyScreen, 0);
    }
    // Here the textures are bound before the program is set, while depth of field sets its program
    // first. The difference belongs to the sequence being compared, so the two should not be made
    // alike.
    push(BindTexture, kSceneCopyTexture);
    push(ActiveTexture, GL_TEXTURE0 + BlurTextureUnit);
    push(BindTexture, kBlurTexture);
    push(ActiveTexture, GL_TEXTURE0);
    RendererHost.emu_CustomShaderSet(p.bloom);
    RendererHost.emu_CustomShaderUniform(p.bloom, SettingsSlot, 2, f.bloom);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);

    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.sharpen);
    RendererHost.emu_CustomShaderUniform(p.sharpen, SettingsSlot, 1, f.sharpen);
    RendererHost.emu_CustomShaderUniform(p.sharpen, ResolutionSlot, 2, f.sharpenSize);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);

    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.colorCorrection);
    RendererHost.emu_CustomShaderUniform(p.colorCorrection, SettingsSlot, 4, f.colour);
    RendererHost.emu_CustomShaderUniform(p.colorCorrection, Settings1Slot, 1, f.hue);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);

    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.vignette);
    RendererHost.emu_CustomShaderUniform(p.vignette, SettingsSlot, 2, f.vignette);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);

    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.emboss);
    // The resolution goes before the settings here and after them in sharpen. This order is
    // compared too.
    RendererHost.emu_CustomShaderUniform(p.emboss, ResolutionSlot, 2, f.embossSize);
    RendererHost.emu_CustomShaderUniform(p.emboss, SettingsSlot, 3, f.emboss);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);

    push(BindTexture, kSceneCopyTexture);
    push(CopyScreen, 0);
    RendererHost.emu_CustomShaderSet(p.trails);
    RendererHost.emu_CustomShaderUniform(p.trails, SettingsSlot, 1, f.trails);
    // The scene copy is already bound at this point, but the repeated packet is part of the
    // frame's sequence and of its cost.
    push(BindTexture, kSceneCopyTexture);
    push(ActiveTexture, GL_TEXTURE0 + PrevFrameTextureUnit);
    push(BindTexture, kPrevFrameTexture);
    push(ActiveTexture, GL_TEXTURE0);
    Quad();
    RendererHost.emu_CustomShaderSet(nullptr);
    // The finished picture is kept for the trails of the next frame. The first unit has been
    // selected again by now, so this binding replaces the scene copy there and leaves the other
    // units as they are.
    push(BindTexture, kPrevFrameTexture);
    push(CopyScreen, 0);
}

void ComposeFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        queue.view.cursor = BufferStart();
        ComposeFrame(nullptr);
    }
}

void BareFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        // The floor keeps its cursor in a local and moves it by one packet per push. Only the
        // commit's atomic operation touches the shared queue view.
        uint32_t cursor = BufferStart();
        BareFrame(floorData, [&cursor](uint32_t type, uint32_t a0) {
            bench::BarePush(cursor, &queue.view.position, type, a0);
            cursor += sizeof(RenderCommand);
        });
    }
}

// The index of the first event in which the two frames differ, or -1.
int FirstDifference(const std::vector<rechost::Event>& mod, const std::vector<rechost::Event>& bare)
{
    const size_t n = std::min(mod.size(), bare.size());
    for (size_t i = 0; i < n; ++i) {
        if (!(mod[i] == bare[i])) return static_cast<int>(i);
    }
    // When one list is the start of the other, the difference is the first event the shorter one
    // lacks: with 10 events against 8 that agree so far, the result is 8.
    return mod.size() == bare.size() ? -1 : static_cast<int>(n);
}

std::string Describe(const std::vector<rechost::Event>& events, int index)
{
    // FirstDifference can return an index just past the shorter list, and that side is then
    // printed as ended.
    if (index >= static_cast<int>(events.size())) return "(end)";
    std::ostringstream text;
    rechost::PrintTo(events[index], &text);
    return text.str();
}

// True when the floor makes exactly the frame's packets and host calls.
bool FloorMatchesFrame()
{
    rechost::Install();
    rechost::screen = screen;
    ComposeFrame(nullptr);
    // A copy, not a reference: the recording host has one event list, which is cleared next and
    // filled again by the floor.
    const std::vector<rechost::Event> mod = rechost::Events();
    rechost::Events().clear();
    // The floor's host calls go through the host table, but its packets bypass the render channel.
    // They are added to the list by hand, so that they fall between the host calls where the frame
    // would push them.
    BareFrame(floorData, [](uint32_t type, uint32_t a0) {
        rechost::Events().push_back(
            rechost::Packet(static_cast<RenderCommandType>(type), static_cast<int32_t>(a0)));
    });
    const int differs = FirstDifference(mod, rechost::Events());
    if (differs >= 0) {
        std::printf("the floor differs from ComposeFrame at event %d: %s / %s\n", differs,
            Describe(mod, differs).c_str(), Describe(rechost::Events(), differs).c_str());
    }
    return differs < 0;
}

} // namespace

void RunComposeBench()
{
    bench::PrintSection("frame compositor (game thread, every effect on, settings' defaults)");
    if (!EffectSettingsBound()) {
        std::printf("skipped: the effect settings are not bound\n");
        return;
    }
    bool wasOn[std::size(kEffectSwitches)];
    for (size_t i = 0; i < std::size(kEffectSwitches); ++i) {
        wasOn[i] = ReadSwitch(*kEffectSwitches[i]);
        (*kEffectSwitches[i])->SetBool(true);
    }
    const EffectProgramHandles programsBefore = EffectPrograms.handles;
    EffectProgramHandles& p = EffectPrograms.handles;
    int32_t name = 100;
    // Numbered 100, 101 and so on, so each effect has a handle of its own and a pass that picks
    // the wrong program shows up in the event comparison.
    for (CustomShaderHandle EffectProgramHandles::*handle : ProgramHandleOf)
        p.*handle = rechost::MakeProgram(name++);
    MakeFloor();

    const bool same = FloorMatchesFrame();
    InstallNoOpHost();
    bench::PrintHeader();
    // A floor that does other work than the frame would give a meaningless ratio, so it is left
    // out after a mismatch. The fast path comparison below does not use the floor and runs either
    // way.
    if (same)
        bench::PrintRatio(
            "ComposeFrame / bare frame", bench::Compare(ComposeFrames, BareFrames, kFramesPerRound), 1.5);

    // The fast path, its program given and its targets made at this size, against the path as
    // designed.
    for (const bench::CombinedDraw& draw : bench::CombinedDraws())
        SetPixelProgram(draw.effects, draw.inPlace, draw.handle);
    SetBloomLayerProgram(bench::BloomLayerDraw().handle);
    // No texture is created here: the stored size alone stands for targets made at 1280 x 720.
    FastTargetsSize.store(PackedSize(screen.width, screen.height));
    // The switch is set inside the timed body because Compare alternates the two sides within each
    // round. That adds two SetBool calls to 2000 frames, on both sides alike.
    const auto onPath = [](bool fast) {
        return [fast](int frames) {
            MiscFastPath->SetBool(fast);
            ComposeFrames(frames);
            MiscFastPath->SetBool(false);
        };
    };
    // Both sides are ComposeFrame here, so a ratio above 1.0 means that the fast path costs the
    // game thread more than the path as designed.
    bench::PrintRatio("ComposeFrame, fast path / as designed",
        bench::Compare(onPath(true), onPath(false), kFramesPerRound), 1.0);
    // The size and the programs given for this comparison are taken away again, so later code does
    // not find targets or programs that exist only for the bench.
    FastTargetsSize.store(0);
    for (const bench::CombinedDraw& draw : bench::CombinedDraws())
        SetPixelProgram(draw.effects, draw.inPlace, nullptr);
    SetBloomLayerProgram(nullptr);

    EffectPrograms.handles = programsBefore;
    for (size_t i = 0; i < std::size(kEffectSwitches); ++i) (*kEffectSwitches[i])->SetBool(wasOn[i]);
}
