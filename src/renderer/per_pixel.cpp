/*
 * Builds, keeps and feeds the shader programs that draw a set of per-pixel effects at once.
 * Effects are bits of a set. The set, the drawing mode and the settings found at neutral values by
 * NeutralValuesOf form a key, for which PixelProgram finds a place or assembles the GLSL text from
 * the effects' files. SetPixelUniforms then fills the program it returns. The two agree because
 * both call LayOut, which packs the same effects and component counts the same way each time. A
 * place number indexes both PixelPrograms and CheckedPrograms, so the two arrays have to change
 * together.
 */
#include "renderer/per_pixel.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "host/render_channel.h"
#include "modframe/log_texts.h"
#include "renderer/effect_programs.h"
#include "renderer/passes.h"
#include "renderer/render_thread/fast_targets.h"
#include "renderer/render_thread/program_checks.h"
#include "renderer/render_thread/render_commands.h"
#include "renderer/render_thread/renderer_host.h"
#include "renderer/shader_files.h"

// Zero-initialised as a global, so each place starts out free.
PixelProgramState PixelPrograms;

namespace {

// The shift starts from a 64-bit one, since bit numbers can pass 31. The static_assert in the
// header keeps them below 64.
NeutralSet NeutralBit(int effect, int value) { return NeutralSet{1} << (kMaxNeutralValues * effect + value); }

// Leaves the neutral values out on purpose: programs that differ only there draw the same effects
// in the same mode, so one may replace another.
bool SameSet(const PixelProgramKey& a, const PixelProgramKey& b)
{
    return a.effects == b.effects && a.inPlace == b.inPlace;
}

// The place of the key's own program, or -1.
int PlaceOf(const PixelProgramKey& key)
{
    for (int place = 0; place < kPixelProgramPlaces; ++place) {
        const PixelPlace& at = PixelPrograms.places[place];
        // A given place matches whatever neutral values the key holds, so while it exists no
        // further program is made for its set. One made here must match them exactly.
        if (at.taken && SameSet(at.key, key) && (at.given || at.key.neutral == key.neutral)) return place;
    }
    return -1;
}

int FreePlaces()
{
    int free = 0;
    for (const PixelPlace& place : PixelPrograms.places) free += !place.taken;
    return free;
}

// Only reserves the first free place and records its key. The handle and its verdict go into
// CheckedPrograms separately, under the returned number; -1 means that none is free.
int TakePlace(const PixelProgramKey& key, bool given)
{
    for (int place = 0; place < kPixelProgramPlaces; ++place) {
        PixelPlace& at = PixelPrograms.places[place];
        if (at.taken) continue;
        at = {key, true, given};
        return place;
    }
    return -1;
}

CustomShaderHandle UsableIn(int place)
{
    // The verdict is loaded first, with acquire order, and the handle only once it says Usable. An
    // unchecked or failed place therefore gives null.
    return CheckedPrograms[place].check.load(std::memory_order_acquire) == Usable
        ? CheckedPrograms[place].program.load(std::memory_order_relaxed)
        : nullptr;
}

// A usable program of the key's set built for some of its neutral values only (the more the
// better), which draws the key's frame as its own would.
CustomShaderHandle StandIn(const PixelProgramKey& key)
{
    CustomShaderHandle best = nullptr;
    // Below zero, so that a program with no constants at all, whose count is 0, can still be
    // chosen.
    int bestCount = -1;
    for (int place = 0; place < kPixelProgramPlaces; ++place) {
        const PixelPlace& at = PixelPrograms.places[place];
        // Refuses a program with a constant the key does not hold, as it would ignore a setting
        // that has moved off neutral. For a key with neutral bits 0110, places with 0010 or 0000
        // qualify and one with 1010 does not.
        if (!at.taken || !SameSet(at.key, key) || (at.key.neutral & ~key.neutral) != 0) continue;
        const CustomShaderHandle program = UsableIn(place);
        const int count = __builtin_popcountll(at.key.neutral);
        if (program != nullptr && count > bestCount) {
            best = program;
            bestCount = count;
        }
    }
    return best;
}

// Where the assembly puts each effect's uniforms: one float vector of each slot holds them in turn,
// none across two slots.
struct PackedUniform {
    UniformSlot slot;
    int first; // component
};
struct PixelLayout {
    PackedUniform uniforms[kPixelEffectCount][kShaderSlotCount];
    int used[kShaderSlotCount]; // components taken of each slot
};

// First fit: each uniform goes into the lowest slot with room for all its components. Counts of 4,
// 1, 2 and 3, in that order, land in slot 0 xyzw, slot 1 x, slot 1 yz and slot 2 xyz, since 3 + 3
// would overrun slot 1. Only the counts matter, not the values, so an effect's counts must not
// change with its settings.
bool LayOut(PixelEffectSet effects, const PixelUniforms& given, PixelLayout& layout)
{
    layout = {};
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        if ((effects & (1u << effect)) == 0) continue;
        const ProgramUniforms& uniforms = given.of[effect];
        for (int uniform = 0; uniform < uniforms.count; ++uniform) {
            const int count = uniforms.uniforms[uniform].count;
            int slot = 0;
            while (slot < kShaderSlotCount && layout.used[slot] + count > 4) ++slot;
            if (slot == kShaderSlotCount) return false;
            layout.uniforms[effect][uniform] = {static_cast<UniformSlot>(slot), layout.used[slot]};
            layout.used[slot] += count;
        }
    }
    return true;
}

// The text of a stage between "EFFECT_START" and "EFFECT_END", each on a line of its own (in a
// comment); empty when the stage has none.
std::string EffectPart(const char* stage)
{
    const char* start = strstr(stage, "EFFECT_START");
    const char* end = start != nullptr ? strstr(start, "EFFECT_END") : nullptr;
    if (end == nullptr) return "";
    // Moves to the end of the start marker's line, while the loop below moves back to the start of
    // the end marker's line, so neither marker line is included. A non-empty part therefore ends
    // in a newline, which the joining of parts relies on.
    start = strchr(start, '\n');
    while (end > stage && end[-1] != '\n') --end;
    return start != nullptr && start < end ? std::string(start + 1, end) : "";
}

// The cast matters: isalpha is undefined for negative values, which a non-ASCII byte in a shader
// gives where char is signed.
bool IsNameStart(char c) { return isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsNamePart(char c) { return isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Calls `name` for each name in the text and `other` for everything else, comments included.
template <typename Name, typename Other> void ScanNames(const std::string& text, Name name, Other other)
{
    // Each character reaches exactly one callback, in order, so joining the pieces gives the text
    // back. Comments and numbers go out whole: no word in a comment is taken for a name, nor is
    // the e5 of 1.0e5. Other characters go out one at a time, and an unclosed block comment runs
    // to the end.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at + 1;
        if (text.compare(at, 2, "//") == 0) {
            end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
        } else if (text.compare(at, 2, "/*") == 0) {
            end = text.find("*/", at + 2);
            end = end == std::string::npos ? text.size() : end + 2;
        } else if (IsNameStart(text[at]) && (at == 0 || !IsNamePart(text[at - 1]))) {
            while (end < text.size() && IsNamePart(text[end])) ++end;
            name(text.substr(at, end - at));
            at = end;
            continue;
        } else if (isdigit(static_cast<unsigned char>(text[at])) != 0) {
            while (end < text.size() && IsNamePart(text[end])) ++end; // 1.0e5, 2u
        }
        other(text.substr(at, end - at));
        at = end;
    }
}

// The names a part declares at its top level (one per declaration): its functions, constants and
// varyings, which the assembly makes its own.
void AddDeclaredNames(const std::string& part, std::vector<std::string>& names)
{
    // Collects the names of a statement outside brackets until punctuation shows which one is
    // declared. In "const float K = 0.5;" the "=" picks K, and in "vec3 Effect(vec3 c)" the "("
    // picks Effect. Parameters and function bodies lie at a greater depth and are not collected.
    int depth = 0;
    std::vector<std::string> statement;
    bool named = false;
    bool directive = false;
    ScanNames(
        part,
        [&](const std::string& name) {
            if (depth == 0 && !directive) statement.push_back(name);
        },
        [&](const std::string& other) {
            // A preprocessor line is skipped up to its newline, so its words do not mix into the
            // next declaration.
            if (other[0] == '#') directive = true;
            if (other.find('\n') != std::string::npos || other[0] == '\n') directive = false;
            if (directive || other[0] == '/' || isspace(static_cast<unsigned char>(other[0])) != 0) return;
            const char c = other[0];
            // A declaration needs at least a type and a name. The named flag stops the ";" after
            // an initialiser from adding a second name, and a precision statement is excluded
            // because its last word is a type.
            if (depth == 0 && !named && statement.size() >= 2 && strchr("=(;[,", c) != nullptr &&
                statement.front() != "precision") {
                names.push_back(statement.back());
                named = true;
            }
            if (c == '{' || c == '(') ++depth;
            if (c == '}' || c == ')') --depth;
            if (depth == 0 && (c == ';' || c == '}')) {
                statement.clear();
                named = false;
            }
        });
}

// One pass over the original text, so a replacement is never itself replaced. A local that shares
// a listed name is renamed too, consistently through the part; comments stay as they are.
std::string Renamed(const std::string& text, const std::map<std::string, std::string>& names)
{
    std::string out;
    ScanNames(
        text,
        [&](const std::string& name) {
            const auto found = names.find(name);
            out += found != names.end() ? found->second : name;
        },
        [&](const std::string& other) { out += other; });
    return out;
}

// Replaces the frame's line that holds `marker` with `text`; false when the frame has no such line.
bool Insert(std::string& frame, const char* marker, const std::string& text)
{
    // The first occurrence counts, and its newline goes with the line. The text must bring its own
    // final newline, or be empty to remove the line.
    const size_t at = frame.find(marker);
    if (at == std::string::npos) return false;
    const size_t lineStart = frame.rfind('\n', at) == std::string::npos ? 0 : frame.rfind('\n', at) + 1;
    size_t lineEnd = frame.find('\n', at);
    lineEnd = lineEnd == std::string::npos ? frame.size() : lineEnd + 1;
    frame.replace(lineStart, lineEnd - lineStart, text);
    return true;
}

// The read flag tells a stage that could not be read from one that is merely empty, as both leave
// an empty string.
struct StageTexts {
    std::string vertex;
    std::string fragment;
    bool read;
};

StageTexts ReadStages(const char* file)
{
    const ShaderSection fragment = ReadShaderSection(file, ShaderStage::Fragment);
    const ShaderSection vertex = ReadShaderSection(file, ShaderStage::Vertex);
    StageTexts texts{vertex.text != nullptr ? vertex.text : "", fragment.text != nullptr ? fragment.text : "",
        vertex.text != nullptr && fragment.text != nullptr};
    // The strings already hold copies of the texts, so the buffers can be released here, whether
    // or not both sections were found.
    free(fragment.buffer);
    free(vertex.buffer);
    return texts;
}

// A GLSL float constant of the value.
std::string FloatText(float value)
{
    // Nine significant digits bring a float back exactly. 1 prints as "1" and becomes "1.0", since
    // GLSL would read an integer; 1e10 prints as "1e+10" and stays. A negative value gets brackets
    // so that a minus before it in the shader does not form "--".
    char text[32];
    snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string out = text;
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return value < 0.0f ? "(" + out + ")" : out;
}

// What stands for a uniform of a part: where the layout packed it, a swizzle of its slot; its
// components at a neutral value of the key, that value instead.
std::string PackedUniformText(
    const PackedUniform& packed, int count, int effect, int uniform, NeutralSet neutral)
{
    // Two components packed from y of a slot read as its ".yz". If the second is neutral at 0, the
    // result is a vec2 of the slot's ".y" and 0.0 instead.
    std::string components[4];
    bool constant = false;
    for (int component = 0; component < count; ++component)
        components[component] =
            std::string(kUniformNames[packed.slot]) + "." + "xyzw"[packed.first + component];
    const NeutralValues& values = PassOf(PixelEffects[effect]).neutral;
    for (int value = 0; value < values.count; ++value) {
        // A neutral value names its uniform by index in the effect's ProgramUniforms and its
        // component before packing, not by slot. Colour correction's {1, 0, 0.0f} is the x of its
        // second uniform, the hue.
        const NeutralValue& at = values.values[value];
        if (at.uniform != uniform || (neutral & NeutralBit(effect, value)) == 0) continue;
        components[at.component] = FloatText(at.value);
        constant = true;
    }
    if (!constant) {
        return std::string(kUniformNames[packed.slot]) + "." +
            std::string("xyzw").substr(static_cast<size_t>(packed.first), static_cast<size_t>(count));
    }
    // GLSL has no one-component vector constructor, so a single value stands alone.
    if (count == 1) return components[0];
    std::string text = "vec" + std::to_string(count) + "(";
    for (int component = 0; component < count; ++component)
        text += (component > 0 ? ", " : "") + components[component];
    return text + ")";
}

} // namespace

PixelEffectSet PixelEffectsOf(const FrameEffects& on)
{
    PixelEffectSet effects = 0;
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        // An effect without an inPixelDraw test joins whenever it is on.
        const auto inPixelDraw = PassOf(PixelEffects[effect]).inPixelDraw;
        if (on[PixelEffects[effect]] && (inPixelDraw == nullptr || inPixelDraw(on))) effects |= 1u << effect;
    }
    return effects;
}

PixelEffectSet LayerPartsOf(PixelEffectSet effects)
{
    PixelEffectSet layers = 0;
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        if (EffectRows[static_cast<int>(PixelEffects[effect])].kind == StageKind::BlurLayer)
            layers |= 1u << effect;
    }
    return effects & layers;
}

int PixelEffectCountOf(PixelEffectSet effects) { return __builtin_popcount(effects); }

// With A and C reading around their pixel and B not, the set A, B, C gives the draws {A, B} and
// {C}. An empty set gives 0 and leaves the array untouched; a set never needs more draws than it
// has effects, so the array is large enough.
int PixelDrawsOf(PixelEffectSet effects, PixelEffectSet (&draws)[kPixelEffectCount])
{
    int count = 0;
    bool readsAround = false; // an effect of the draw so far does
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        if ((effects & (1u << effect)) == 0) continue;
        const bool reads = PassOf(PixelEffects[effect]).readsAround;
        if (count == 0 || (reads && readsAround)) {
            draws[count++] = 0;
            readsAround = false;
        }
        draws[count - 1] |= 1u << effect;
        readsAround = readsAround || reads;
    }
    return count;
}

bool CanDrawInPlace(PixelEffectSet effects)
{
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        if ((effects & (1u << effect)) != 0 && PassOf(PixelEffects[effect]).readsAround) return false;
    }
    return LayerPartsOf(effects) == 0;
}

bool AssemblePixelProgram(const PixelProgramKey& key, std::string& vertex, std::string& fragment)
{
    const PixelEffectSet effects = key.effects;
    PixelLayout layout;
    // Only the slots and counts are used here. Constants come from the key, so a setting that
    // changes meanwhile cannot alter the text.
    const PixelUniforms given = PixelUniformsOf(effects);
    if (!LayOut(effects, given, layout)) return false;
    const StageTexts frame = ReadStages(kCombinedShaderFile);
    if (!frame.read) return false;
    std::string vertexParts, corners, fragmentParts;
    // Numbers the parts from 1. The first part reads Stage0, which the frame file has to define,
    // as nothing here writes it.
    int stage = 0;
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        if ((effects & (1u << effect)) == 0) continue;
        const StageTexts file = ReadStages(PixelPartFile(PixelEffects[effect]));
        const std::string vertexPart = EffectPart(file.vertex.c_str());
        const std::string fragmentPart = EffectPart(file.fragment.c_str());
        if (!file.read || fragmentPart.empty()) return false;
        // Each part's own names get the number of its stage; it reads the stage before it as
        // Source, and its uniforms where the layout put them.
        const std::string number = std::to_string(++stage);
        std::vector<std::string> declared;
        // Names of both stages go into one list, so a varying gets the same new name on both sides
        // and still links. In the second part, Effect becomes Effect_2 and Source becomes Stage1.
        AddDeclaredNames(vertexPart, declared);
        AddDeclaredNames(fragmentPart, declared);
        std::map<std::string, std::string> names;
        for (const std::string& name : declared) names[name] = (name + '_').append(number);
        names["Source"] = "Stage" + std::to_string(stage - 1);
        // Depth of field's layer is kept beside bloom's, which the blur texture's unit reads.
        if (PixelEffects[effect] == EffectId::DepthOfField) names["BlurTexture"] = kKeptLayerSampler;
        const ProgramUniforms& uniforms = given.of[effect];
        for (int uniform = 0; uniform < uniforms.count; ++uniform) {
            names[kUniformNames[uniforms.uniforms[uniform].slot]] =
                PackedUniformText(layout.uniforms[effect][uniform], uniforms.uniforms[uniform].count, effect,
                    uniform, key.neutral);
        }
        vertexParts += Renamed(vertexPart, names);
        // Tested with count, because operator[] would add an empty entry for a part that has no
        // corner function.
        if (names.count("EffectCorner") != 0) corners += "    " + names["EffectCorner"] + "();\n";
        fragmentParts += Renamed(fragmentPart, names);
        // Wraps the part as a function of position: Stage2(at) returns Effect_2(Stage1(at), at).
        // Calling the last stage thus runs the whole chain.
        fragmentParts += "vec3 Stage" + number + "(vec2 at) { return " + names["Effect"] + "(Stage" +
            std::to_string(stage - 1) + "(at), at); }\n";
    }
    // Gives the frame file one fixed name for the last stage, however many parts there are.
    fragmentParts += "#define FRAME Stage" + std::to_string(stage) + "\n";
    vertex = frame.vertex;
    // The directive comes before anything else of the stage.
    fragment = key.inPlace
        ? std::string("#extension ") + kFramebufferFetchExtension + " : require\n#define IN_PLACE\n"
        : std::string();
    fragment += frame.fragment;
    return Insert(vertex, "PER_PIXEL_EFFECTS", vertexParts) && Insert(vertex, "PER_PIXEL_CORNERS", corners) &&
        Insert(fragment, "PER_PIXEL_EFFECTS", fragmentParts);
}

PixelUniforms PixelUniformsOf(PixelEffectSet effects)
{
    PixelUniforms uniforms;
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        // An effect outside the set gets an empty list, so its settings are not read.
        uniforms.of[effect] =
            (effects & (1u << effect)) != 0 ? PassOf(PixelEffects[effect]).uniforms() : ProgramUniforms{};
    }
    return uniforms;
}

NeutralSet NeutralValuesOf(PixelEffectSet effects, const PixelUniforms& uniforms)
{
    NeutralSet neutral = 0;
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        if ((effects & (1u << effect)) == 0) continue;
        const EffectPass& pass = PassOf(PixelEffects[effect]);
        for (int value = 0; value < pass.neutral.count; ++value) {
            const NeutralValue& at = pass.neutral.values[value];
            // Exact equality is needed, since the constant replaces the setting: a brightness of
            // 0.001 must remain a uniform.
            if (uniforms.of[effect].uniforms[at.uniform].values[at.component] == at.value)
                neutral |= NeutralBit(effect, value);
        }
    }
    return neutral;
}

CustomShaderHandle PixelProgram(const PixelProgramKey& key)
{
    int place = PlaceOf(key);
    bool tried = place >= 0;
    if (place < 0) {
        // When places run short, falls back to the program with no constants. The recursion goes
        // one level deep, because a key with no neutral values fails this test.
        if (key.neutral != 0 && FreePlaces() <= kPlacesKeptForSets)
            return PixelProgram({key.effects, key.inPlace, 0});
        place = TakePlace(key, false);
        // Reached with no place left even for a program without constants; the fast path is then
        // given up instead of evicting a program.
        if (place < 0) {
            logline::Compiling(kCombinedShaderFile);
            LeaveFastPathOut(kCombinedShaderFile);
            return nullptr;
        }
    }
    const CustomShaderHandle program = CheckedLateProgram(
        tried, place, kCombinedShaderFile, [&key](std::string& vertex, std::string& fragment) {
            return AssemblePixelProgram(key, vertex, fragment);
        });
    // Until the render thread has checked it, one made for fewer of its neutral values stands in.
    if (program != nullptr || FastPathFailed.load(std::memory_order_relaxed)) return program;
    return StandIn(key);
}

void SetPixelUniforms(CustomShaderHandle program, PixelEffectSet effects, const PixelUniforms& given)
{
    PixelLayout layout;
    // The result can be ignored: a program assembled for this set exists only if the same layout
    // fitted.
    LayOut(effects, given, layout);
    float packed[kShaderSlotCount][4] = {};
    for (int effect = 0; effect < kPixelEffectCount; ++effect) {
        if ((effects & (1u << effect)) == 0) continue;
        const ProgramUniforms& uniforms = given.of[effect];
        for (int uniform = 0; uniform < uniforms.count; ++uniform) {
            const UniformValue& value = uniforms.uniforms[uniform];
            const PackedUniform at = layout.uniforms[effect][uniform];
            for (int component = 0; component < value.count; ++component)
                packed[at.slot][at.first + component] = value.values[component];
        }
    }
    for (int slot = 0; slot < kShaderSlotCount; ++slot) {
        if (layout.used[slot] > 0)
            RendererHost.emu_CustomShaderUniform(program, static_cast<uint32_t>(slot), 4, packed[slot]);
    }
}

void SetPixelProgram(PixelEffectSet effects, bool inPlace, CustomShaderHandle program)
{
    const PixelProgramKey key{effects, inPlace, 0};
    for (int place = 0; place < kPixelProgramPlaces; ++place) {
        PixelPlace& at = PixelPrograms.places[place];
        // Frees each place of this set and mode, whatever its neutral values. A leftover could
        // otherwise be found by PlaceOf before the given program. The old handles are dropped
        // here, not destroyed.
        if (!at.taken || !SameSet(at.key, key)) continue;
        at.taken = false;
        CheckedPrograms[place].program.store(nullptr);
        CheckedPrograms[place].check.store(Unchecked);
    }
    if (program == nullptr) return;
    const int place = TakePlace(key, true);
    if (place < 0) return;
    // The handle is stored before the verdict, so a reader that sees Usable also finds the
    // program.
    CheckedPrograms[place].program.store(program);
    CheckedPrograms[place].check.store(Usable);
    LateProgramMade(program);
}
