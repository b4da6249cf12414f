// The render-thread cost of each effect on Mesa's llvmpipe (surfaceless EGL): its recorded pass
// sequence replayed on GL with the real shader files, the uniforms the passes give them and their
// texture bindings, against a floor of the same captures and draws whose programs only fetch as
// many texels per pixel, through the same samplers, as the effect's do. Then how the cost grows
// with the screen size and with the number of blur passes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/effect_bytes.h"
#include "bench/effect_passes.h"
#include "bench/gl_traffic.h"
#include "desktop/common/gl_program.h"
#include "fake_aml.h"
#include "host/render_channel.h"
#include "recording_host.h"
#include "renderer/effect_programs.h"
#include "renderer/fast_path.h"
#include "renderer/passes.h"
#include "renderer/per_pixel.h"
#include "renderer/render_thread/dispatch.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/frame_targets.h"
#include "renderer/render_thread/render_commands.h"
#include "settings/effect_settings.h"
#include "tests/integration/egl_context.h"
#include "tests/integration/shader_section.h"

// After the mod's own GL declarations, whose names these headers define as macros.
#include <GLES3/gl3.h>

namespace {

struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{640, 360}, {1280, 720}, {1920, 1080}};
constexpr int kMainSize = 1; // 1280 x 720
// Short rounds, many of them: on a shared machine the best round is the one least disturbed.
constexpr int kRatioRounds = 12;
constexpr int kScalingRounds = 8;
constexpr int kFramesPerRound = 2;

std::optional<std::string> ReadShaderFile(const std::string& file)
{
    return shader_pack::ReadText(std::string(LV_SHADER_DIR) + file);
}

// A linked program with the quad's attributes at their locations, or 0 (with the log printed).
GLuint Link(const std::string& name, const std::string& vertex, const std::string& fragment)
{
    std::string log;
    const GLuint program = BuildGlProgram(vertex.c_str(), fragment.c_str(),
        [&log](const char* step, const char* infoLog) { log += std::string(step) + ": " + infoLog; });
    if (log.empty()) return program;
    std::printf("%s does not build: %s\n", name.c_str(), log.c_str());
    glDeleteProgram(program);
    return 0;
}

const char* SamplerName(TextureUnit unit)
{
    switch (unit) {
    case DiffuseUnit:
        return "Diffuse";
    case BlurTextureUnit:
        return "BlurTexture";
    case DepthTextureUnit:
        return "DepthTexture";
    case PrevFrameTextureUnit:
        return "PrevFrameTexture";
    case KeptLayerUnit:
        return kKeptLayerSampler;
    }
    return "";
}

// A fragment stage that fetches the same texels through the same samplers as `program` and
// only averages them: each fetch at its own offset, a texel or more apart at every size measured,
// so that each reads a texel of its own; a blur's along the draw's direction, centred, as its
// own taps lie.
std::string FloorFragment(const bench::EffectProgram& program, int height)
{
    std::string text = "precision highp float;\n";
    for (const bench::SamplerTaps& sampler : program.taps)
        text += std::string("uniform sampler2D ") + SamplerName(sampler.unit) + ";\n";
    if (program.blurComponents != 0)
        text += "uniform vec" + std::to_string(program.blurComponents) + " u_Blur;\n";
    text += "varying vec2 v_TexCoord;\nvoid main()\n{\n    vec3 sum = vec3(0.0);\n";
    int fetches = 0;
    for (const bench::SamplerTaps& sampler : program.taps) {
        const int taps = sampler.taps(height);
        for (int i = 0; i < taps; ++i, ++fetches) {
            const std::string offset = program.blurComponents != 0
                ? std::to_string(i - taps / 2) + ".0 * u_Blur.xy"
                : "vec2(" + std::to_string(i) + ".0 / 640.0, 0.0)";
            text += std::string("    sum += texture2D(") + SamplerName(sampler.unit) + ", v_TexCoord + " +
                offset + ").rgb;\n";
        }
    }
    text += "    gl_FragColor = vec4(sum * (1.0 / " + std::to_string(fetches) + ".0), 1.0);\n}\n";
    return text;
}

// Both stages of a shader file linked, or 0 (with the reason printed).
GLuint LinkShaderFile(const std::string& path)
{
    const std::optional<std::string> text = shader_pack::ReadText(path);
    const auto vertex = text ? shader_pack::Section(*text, shader_pack::Stage::Vertex) : std::nullopt;
    const auto fragment = text ? shader_pack::Section(*text, shader_pack::Stage::Fragment) : std::nullopt;
    if (!vertex || !fragment) {
        std::printf("cannot read both stages of %s\n", path.c_str());
        return 0;
    }
    return Link(path, *vertex, *fragment);
}

// The mod's own set-up of a program's samplers and uniform slots, as at its first selection.
void SetUpProgram(CustomShaderHandle handle, GLuint program)
{
    ShaderRecordView& record = rechost::RecordOf(handle);
    record.program = static_cast<int32_t>(program);
    glUseProgram(program);
    SetupProgramUniforms(&record);
}

// Programs drawn in place of others: handle -> handle drawn instead.
using Substitutes = std::map<CustomShaderHandle, CustomShaderHandle>;

class Programs {
public:
    // False (with the reason printed) when a program does not build. The floors fetch as the
    // programs do on a screen of that height.
    bool Build(int height)
    {
        bench::MakeEffectPrograms();
        for (const bench::EffectProgram& program : bench::EffectProgramTable()) {
            const std::optional<std::string> text = ReadShaderFile(program.file);
            const auto vertex = text ? shader_pack::Section(*text, shader_pack::Stage::Vertex) : std::nullopt;
            const auto fragment =
                text ? shader_pack::Section(*text, shader_pack::Stage::Fragment) : std::nullopt;
            if (!vertex || !fragment) {
                std::printf("cannot read both stages of %s\n", program.file);
                return false;
            }
            const CustomShaderHandle handle = EffectPrograms.handles.*program.handle;
            const GLuint effect = Link(program.file, *vertex, *fragment);
            const GLuint floor =
                Link(std::string("floor of ") + program.file, *vertex, FloorFragment(program, height));
            if (effect == 0 || floor == 0) return false;
            SetUpProgram(handle, effect);
            floors_[handle] = rechost::MakeProgram(static_cast<int32_t>(floor));
            SetUpProgram(floors_[handle], floor);
        }
        // The fast path's per-pixel programs with every per-pixel effect on, assembled as the mod
        // assembles them.
        const std::string pack = LV_SHADER_DIR;
        fake_aml::SetDataFolder(pack.substr(0, pack.size() - std::string("shaders/").size()).c_str());
        for (const bench::CombinedDraw& draw : bench::CombinedDraws()) {
            std::string vertex, fragment;
            const bool assembled = AssemblePixelProgram(
                {draw.effects, draw.inPlace, NeutralValuesOf(draw.effects, PixelUniformsOf(draw.effects))},
                vertex, fragment);
            const GLuint program = assembled ? Link(kCombinedShaderFile, vertex, fragment) : 0;
            if (program == 0) return false;
            SetUpProgram(draw.handle, program);
        }
        std::string vertex, fragment;
        const GLuint layer = BloomLayerTexts(vertex, fragment)
            ? Link(bench::BloomLayerDraw().program.file, vertex, fragment)
            : 0;
        if (layer == 0) return false;
        SetUpProgram(bench::BloomLayerDraw().handle, layer);
        fake_aml::SetDataFolder("./");
        return true;
    }
    // Each effect program's floor.
    const Substitutes& floors() const { return floors_; }

private:
    Substitutes floors_;
};

void SetFrameTextureParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The host's render target and the mod's four frame textures at one screen size, as the frame
// targets make them: the depth texture attached to the render target, the colour textures RGB8.
struct Targets {
    Size size{};
    GLuint framebuffer = 0;
    GLuint colour = 0;
    std::map<uint32_t, GLuint> textures; // frame texture name -> GL texture

    void Make(Size screen, GLuint scenePainter)
    {
        size = screen;
        const auto pixels = static_cast<size_t>(size.width) * size.height;
        std::minstd_rand random(7);
        std::vector<uint8_t> noise(pixels * 3);
        for (uint8_t& v : noise) v = static_cast<uint8_t>(random() % 256);
        std::vector<GLuint> depth(pixels);
        for (size_t i = 0; i < pixels; ++i)
            depth[i] = static_cast<GLuint>((i % size.width) * (0xFFFFFFFFull / size.width));

        for (uint32_t name : {kSceneCopyTexture, kBlurTexture, kPrevFrameTexture, kDepthTexture}) {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            SetFrameTextureParameters();
            if (name == kDepthTexture) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, size.width, size.height, 0,
                    GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
            } else {
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size.width, size.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                    noise.data());
            }
            textures[name] = texture;
        }
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width, size.height);
        glGenFramebuffers(1, &framebuffer);
        Select();
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferTexture2D(
            GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures[kDepthTexture], 0);

        // A scene of noise to start from: the scene copy drawn with the pass-through program.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[kSceneCopyTexture]);
        glUseProgram(scenePainter);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
    void Select() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, size.width, size.height);
    }
    bool Complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
};

// One GL call of a replayed sequence.
struct GlStep {
    bench::PassStep::Kind kind = bench::PassStep::Draw;
    GLenum unit = 0;
    GLuint texture = 0;
    GLuint program = 0;
    GLint location = -1;
    std::vector<float> values;
    std::vector<int32_t> words; // a fast path packet: its type and argument words
};

// The sequence as the render thread carries it out; with `substitutes`, a program found in it is
// drawn with its substitute (a floor, a reference filter), and its uniforms go to the substitute's
// slots (a slot it does not declare is left out).
std::vector<GlStep> ToGl(
    const std::vector<bench::PassStep>& steps, const Targets& targets, const Substitutes* substitutes)
{
    const auto drawnWith = [substitutes](CustomShaderHandle handle) {
        if (substitutes == nullptr) return handle;
        const auto found = substitutes->find(handle);
        return found == substitutes->end() ? handle : found->second;
    };
    std::vector<GlStep> gl;
    for (const bench::PassStep& step : steps) {
        GlStep call;
        call.kind = step.kind;
        switch (step.kind) {
        case bench::PassStep::SelectUnit:
            call.unit = step.value;
            break;
        case bench::PassStep::Bind:
            call.texture = targets.textures.at(step.value);
            break;
        case bench::PassStep::Use: {
            if (step.program == nullptr) continue; // the host's own shading: no draw follows
            call.program = static_cast<GLuint>(rechost::RecordOf(drawnWith(step.program)).program);
            break;
        }
        case bench::PassStep::Uniform:
            call.location = rechost::RecordOf(drawnWith(step.program)).slots[step.value].location;
            if (call.location == -1) continue;
            call.values = step.values;
            break;
        case bench::PassStep::Command:
            call.words = step.words;
            break;
        case bench::PassStep::Capture:
        case bench::PassStep::Draw:
            break;
        }
        gl.push_back(call);
    }
    return gl;
}

void Replay(const std::vector<GlStep>& steps, Size size)
{
    for (const GlStep& step : steps) {
        switch (step.kind) {
        case bench::PassStep::SelectUnit:
            glActiveTexture(step.unit);
            break;
        case bench::PassStep::Bind:
            glBindTexture(GL_TEXTURE_2D, step.texture);
            break;
        case bench::PassStep::Capture:
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.width, size.height);
            break;
        case bench::PassStep::Use:
            glUseProgram(step.program);
            break;
        case bench::PassStep::Uniform: {
            const float* v = step.values.data();
            if (step.values.size() == 1) glUniform1fv(step.location, 1, v);
            if (step.values.size() == 2) glUniform2fv(step.location, 1, v);
            if (step.values.size() == 3) glUniform3fv(step.location, 1, v);
            if (step.values.size() == 4) glUniform4fv(step.location, 1, v);
            break;
        }
        case bench::PassStep::Draw:
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            break;
        case bench::PassStep::Command: {
            // Carried out by the mod's own dispatcher, which reads past the command number.
            std::vector<int32_t> words = step.words;
            words.resize(6);
            char* read = reinterpret_cast<char*>(words.data());
            DispatchRenderCommand(read);
            break;
        }
        }
    }
}

// Frames of one sequence at one size, finished before the clock stops.
std::function<void(int)> Frames(const Targets& targets, std::vector<GlStep> steps)
{
    return [&targets, steps = std::move(steps)](int frames) {
        targets.Select();
        glFinish();
        for (int i = 0; i < frames; ++i) Replay(steps, targets.size);
        glFinish();
    };
}

const bench::Effect* EffectOf(const ConfigEntry* enable)
{
    for (const bench::Effect& effect : bench::Effects()) {
        if (*effect.enable == enable) return &effect;
    }
    return nullptr;
}

class GpuBench {
public:
    bool SetUp()
    {
        if (!context_.error().empty()) {
            std::printf("skipped: %s\n", context_.error().c_str());
            return false;
        }
        std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        if (!programs_.Build(kSizes[kMainSize].height)) return false;
        // The host's quad: a triangle strip over the whole target, texture (0,0) at the lower left.
        const GLfloat quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
            reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);

        const GLuint painter = static_cast<GLuint>(rechost::RecordOf(EffectPrograms.handles.grading).program);
        for (size_t i = 0; i < std::size(kSizes); ++i) {
            targets_[i].Make(kSizes[i], painter);
            if (!targets_[i].Complete()) {
                std::printf("skipped: the render target is incomplete\n");
                return false;
            }
        }
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) std::printf("GL error 0x%x during set-up\n", error);
        return error == GL_NO_ERROR;
    }

    // Each effect at 1280 x 720 against its texel-matched floor.
    void EffectsAgainstFloors()
    {
        const Targets& targets = targets_[kMainSize];
        bench::PrintHeader();
        for (const bench::Effect& effect : bench::Effects()) {
            const std::vector<bench::PassStep> steps =
                bench::RecordEffect(effect, targets.size.width, targets.size.height);
            const bench::Ratio r = bench::Compare(Frames(targets, ToGl(steps, targets, nullptr)),
                Frames(targets, ToGl(steps, targets, &programs_.floors())), kFramesPerRound, kRatioRounds);
            const std::string name = std::string(effect.name) + ", " +
                std::to_string(bench::TexelsPerPixel(steps, targets.size.height)) + " texels/px / floor";
            bench::PrintRatio(name.c_str(), r, 1.5);
        }
        CheckErrors();
    }

    // Each effect at three sizes, in nanoseconds per pixel.
    void CostPerPixel()
    {
        std::vector<bench::TableRow> rows;
        for (const bench::Effect& effect : bench::Effects()) {
            std::vector<std::function<void(int)>> bodies;
            for (const Targets& targets : targets_) {
                const auto steps = bench::RecordEffect(effect, targets.size.width, targets.size.height);
                bodies.push_back(Frames(targets, ToGl(steps, targets, nullptr)));
            }
            const std::vector<double> ns = bench::CompareAll(bodies, kFramesPerRound, kScalingRounds);
            bench::TableRow row{effect.name, {}};
            double low = 1e300;
            double high = 0;
            for (size_t i = 0; i < ns.size(); ++i) {
                const double perPixel = ns[i] / (static_cast<double>(kSizes[i].width) * kSizes[i].height);
                low = std::min(low, perPixel);
                high = std::max(high, perPixel);
                row.cells.push_back(bench::Cell(perPixel, 3));
            }
            row.cells.push_back(bench::Cell(high / low, 2));
            rows.push_back(row);
        }
        bench::PrintTable({"ns per pixel", "640x360", "1280x720", "1920x1080", "max/min"}, rows);
        CheckErrors();
    }

    // Bloom and depth of field at 0, 2 and 10 blur passes at 1280 x 720.
    void CostPerBlurPair()
    {
        const Targets& targets = targets_[kMainSize];
        const struct {
            const bench::Effect* effect;
            ConfigEntry* passes;
        } blurred[] = {{EffectOf(BloomEnable), BloomBlurPasses}, {EffectOf(DofEnable), DofBlurPasses}};
        constexpr int kPasses[] = {0, 2, 10};
        std::vector<bench::TableRow> rows;
        for (const auto& b : blurred) {
            const int before = ReadInt(b.passes);
            std::vector<std::function<void(int)>> bodies;
            for (int passes : kPasses) {
                b.passes->SetInt(passes);
                const auto steps = bench::RecordEffect(*b.effect, targets.size.width, targets.size.height);
                bodies.push_back(Frames(targets, ToGl(steps, targets, nullptr)));
            }
            b.passes->SetInt(before);
            const std::vector<double> ns = bench::CompareAll(bodies, kFramesPerRound, kScalingRounds);
            const double pairFrom2 = (ns[1] - ns[0]) / 2 / 1e6;
            const double pairFrom10 = (ns[2] - ns[0]) / 10 / 1e6;
            rows.push_back({b.effect->name,
                {bench::Cell(ns[0] / 1e6), bench::Cell(ns[1] / 1e6), bench::Cell(ns[2] / 1e6),
                    bench::Cell(pairFrom2), bench::Cell(pairFrom10), bench::Cell(pairFrom10 / pairFrom2)}});
        }
        bench::PrintTable(
            {"ms per frame at 1280x720, blur passes", "0", "2", "10", "pair (0-2)", "pair (0-10)", "ratio"},
            rows);
        CheckErrors();
    }

    // Every effect on at 1280 x 720, the fast path against the path as designed, alternating.
    void BothPaths()
    {
        const Targets& targets = targets_[kMainSize];
        targets.Select();
        rechost::screen = RsGlobalView{0, targets.size.width, targets.size.height};
        BeginFastFrame();
        if (FastTargetsSize.load() != PackedSize(targets.size.width, targets.size.height)) {
            std::printf("skipped: the fast path's targets could not be made\n");
            return;
        }
        std::vector<bench::PassStep> steps[2];
        for (const bool fast : {false, true}) {
            MiscFastPath->SetBool(fast);
            steps[fast] = bench::RecordFrame(targets.size.width, targets.size.height);
        }
        MiscFastPath->SetBool(false);
        const bench::Ratio r = bench::Compare(Frames(targets, ToGl(steps[1], targets, nullptr)),
            Frames(targets, ToGl(steps[0], targets, nullptr)), kFramesPerRound, kRatioRounds);
        bench::PrintHeader();
        bench::PrintRatio("every effect, fast path / as designed", r, 1.0 / 3.0);
        std::printf("%d captures and %d draws a frame on the fast path, %d and %d as designed\n",
            bench::CountOf(steps[1], bench::PassStep::Capture),
            bench::CountOf(steps[1], bench::PassStep::Draw),
            bench::CountOf(steps[0], bench::PassStep::Capture),
            bench::CountOf(steps[0], bench::PassStep::Draw));
        // Each effect alone, fast path against as designed: where the fast path gains and where not.
        for (const bench::Effect& effect : bench::Effects()) {
            std::vector<bench::PassStep> alone[2];
            for (const bool fast : {false, true}) {
                MiscFastPath->SetBool(fast);
                FastTargetsSize.store(PackedSize(targets.size.width, targets.size.height));
                alone[fast] = bench::RecordEffect(effect, targets.size.width, targets.size.height);
            }
            MiscFastPath->SetBool(false);
            const std::string name = std::string(effect.name) + " alone, fast / as designed";
            bench::PrintRatio(name.c_str(),
                bench::Compare(Frames(targets, ToGl(alone[1], targets, nullptr)),
                    Frames(targets, ToGl(alone[0], targets, nullptr)), kFramesPerRound, kRatioRounds),
                1.0);
        }
        CheckErrors();
    }

    // FXAA against the best-known single-pass FXAA, FXAA 3.11 Quality preset 12 (a reference kept
    // in the bench, given the same frame, target and uniform slots), at 1280 x 720.
    void FxaaAgainstReference()
    {
        const Targets& targets = targets_[kMainSize];
        const GLuint reference = LinkShaderFile(LV_BENCH_SHADER_DIR "fxaa311_q12.glsl");
        if (reference == 0) return;
        const CustomShaderHandle handle = rechost::MakeProgram(static_cast<int32_t>(reference));
        SetUpProgram(handle, reference);
        const Substitutes substitutes = {{EffectPrograms.handles.fxaa, handle}};
        const std::vector<bench::PassStep> steps =
            bench::RecordEffect(*EffectOf(FxaaEnable), targets.size.width, targets.size.height);
        const bench::Ratio r = bench::Compare(Frames(targets, ToGl(steps, targets, nullptr)),
            Frames(targets, ToGl(steps, targets, &substitutes)), kFramesPerRound, kRatioRounds);
        bench::PrintHeader();
        bench::PrintRatio("FXAA / FXAA 3.11 Quality preset 12", r, 1.0);
        CheckErrors();
    }

    // Unique memory traffic at 1920 x 1080 of one frame replayed on GL, both paths, every effect on
    // and each alone, beside the bytes counted with every fetch as traffic.
    void UniqueTraffic()
    {
        const Targets& targets = targets_[std::size(kSizes) - 1];
        targets.Select();
        rechost::screen = RsGlobalView{0, targets.size.width, targets.size.height};
        BeginFastFrame();
        const uint32_t size = PackedSize(targets.size.width, targets.size.height);
        if (FastTargetsSize.load() != size) {
            std::printf("skipped: the fast path's targets could not be made\n");
            return;
        }
        struct Counted {
            gl_traffic::Totals unique;
            double tapBytes;
        };
        const auto count = [&](const bench::Effect* effect, bool fast) {
            MiscFastPath->SetBool(fast);
            FastTargetsSize.store(size);
            const std::vector<bench::PassStep> steps = effect != nullptr
                ? bench::RecordEffect(*effect, targets.size.width, targets.size.height)
                : bench::RecordFrame(targets.size.width, targets.size.height);
            MiscFastPath->SetBool(false);
            const std::function<void(int)> frame = Frames(targets, ToGl(steps, targets, nullptr));
            frame(1); // what a first frame makes is not a frame's traffic
            gl_traffic::Start();
            frame(1);
            return Counted{gl_traffic::Stop(), TapCountBytes(steps)};
        };
        std::vector<const bench::Effect*> cases = {nullptr};
        for (const bench::Effect& effect : bench::Effects()) cases.push_back(&effect);
        std::vector<bench::TableRow> rows;
        for (const bench::Effect* effect : cases) {
            const Counted designed = count(effect, false);
            const Counted fast = count(effect, true);
            const auto megabytes = [](double bytes) { return bench::Cell(bytes / 1e6, 1); };
            rows.push_back({effect != nullptr ? std::string(effect->name) + " alone" : "every effect",
                {std::to_string(designed.unique.draws) + "/" + std::to_string(designed.unique.copies),
                    megabytes(designed.tapBytes), megabytes(designed.unique.bytes()),
                    std::to_string(fast.unique.draws) + "/" + std::to_string(fast.unique.copies),
                    megabytes(fast.tapBytes), megabytes(fast.unique.bytes()),
                    bench::Cell(fast.unique.bytes() / designed.unique.bytes(), 3)}});
        }
        bench::PrintTable({"1920x1080, MB a frame (10^6 bytes)", "draws/copies", "tap-count MB", "unique MB",
                              "fast draws/copies", "fast tap-count MB", "fast unique MB", "unique fast/des."},
            rows);
        std::printf(
            "unique: each draw's sampled textures read once at their size, its target written once\n"
            "(and read when it blends or fetches it), each copy or blit read and written once;\n"
            "a colour texel 4 bytes, the depth texture 4; tap-count: every fetch counted, as above\n");
        CheckErrors();
    }

private:
    static void CheckErrors()
    {
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) std::printf("GL error 0x%x\n", error);
    }

    test::EglContext context_;
    Programs programs_;
    Targets targets_[std::size(kSizes)];
};

} // namespace

void RunEffectGpuBench()
{
    bench::PrintSection("effects on llvmpipe (render thread), against texel-matched floors at 1280x720");
    if (!EffectSettingsBound()) {
        std::printf("skipped: the effect settings are not bound\n");
        return;
    }
    GpuBench gpu;
    if (!gpu.SetUp()) return;
    gpu.EffectsAgainstFloors();
    bench::PrintSection("both paths, every effect on, 1280x720 (render thread)");
    gpu.BothPaths();
    bench::PrintSection("cost against the work, settings' defaults otherwise");
    gpu.CostPerPixel();
    gpu.CostPerBlurPair();
    bench::PrintSection("FXAA against FXAA 3.11 Quality preset 12, the same frame, 1280x720 (render thread)");
    gpu.FxaaAgainstReference();
    bench::PrintSection(
        "unique memory traffic per frame, both paths (as a GPU with a texture cache moves it)");
    gpu.UniqueTraffic();
}
