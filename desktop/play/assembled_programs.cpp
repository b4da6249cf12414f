#include "assembled_programs.h"

#include <atomic>

#include "outputs.h"
#include "renderer/per_pixel.h"
#include "renderer/render_thread/program_checks.h"
#include "shader_check.h"
#include "standin_game.h"

namespace {

// The mod's AssemblePixelProgram, by its name in the symbol table.
constexpr char kAssembleSymbol[] =
    "_Z20AssemblePixelProgramjbRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES5_";
decltype(&AssemblePixelProgram) assemble = nullptr;
const CheckedProgram* checked = nullptr;

bool HoldsPartOf(PixelEffectSet effects, const std::string& file)
{
    if (file == kCombinedShaderFile) return true;
    for (int bit = 0; bit < kPixelEffectCount; ++bit)
        if ((effects & (1u << bit)) != 0 && file == PixelPartFile(PixelEffects[bit])) return true;
    return false;
}

// Calls `visit` with each set, whether it is drawn in place, and its program, for the programs the
// mod made and did not find broken.
template <typename Visit> void EachProgram(Visit visit)
{
    if (checked == nullptr || assemble == nullptr) return;
    for (PixelEffectSet effects = 0; effects < kPixelEffectSets; ++effects) {
        for (const bool inPlace : {false, true}) {
            const CheckedProgram& place = checked[PixelProgramPlace(effects, inPlace)];
            const CustomShaderHandle program = place.program.load(std::memory_order_acquire);
            if (program != nullptr && place.check.load(std::memory_order_acquire) != Broken)
                visit(effects, inPlace, program);
        }
    }
}

// Whether every file of the set reads and has its tags, so that the mod's assembly, which says
// otherwise in its log, finds them as the window did.
bool FilesRead(
    PixelEffectSet effects, const std::string& folder, const std::string& shown, std::string& failure)
{
    std::vector<std::string> files = {kCombinedShaderFile};
    for (int bit = 0; bit < kPixelEffectCount; ++bit)
        if ((effects & (1u << bit)) != 0) files.emplace_back(PixelPartFile(PixelEffects[bit]));
    for (const std::string& file : files) {
        std::string text, error, missing;
        ShaderParts parts;
        if (!ReadWholeFile(folder + "/" + file, text, error)) {
            failure = shown + "/" + file + ": cannot be read: " + error;
            return false;
        }
        if (!CutShaderFile(text, parts, missing)) {
            failure = shown + "/" + file + missing;
            return false;
        }
    }
    return true;
}

} // namespace

bool FindAssembledPrograms(const ModLibrary& mod)
{
    checked = static_cast<const CheckedProgram*>(LocalSymbol(mod, "CheckedPrograms"));
    assemble = reinterpret_cast<decltype(assemble)>(const_cast<void*>(LocalSymbol(mod, kAssembleSymbol)));
    return checked != nullptr && assemble != nullptr;
}

bool AssembledProgramsHold(const std::string& file)
{
    bool held = false;
    EachProgram(
        [&](PixelEffectSet effects, bool, CustomShaderHandle) { held = held || HoldsPartOf(effects, file); });
    return held;
}

bool AssembleAgain(const std::string& file, const std::string& folder, const std::string& shown,
    std::vector<AssembledProgram>& programs, std::string& failure)
{
    programs.clear();
    failure.clear();
    EachProgram([&](PixelEffectSet effects, bool inPlace, CustomShaderHandle program) {
        if (!failure.empty() || !HoldsPartOf(effects, file) || !FilesRead(effects, folder, shown, failure))
            return;
        AssembledProgram again{GameStandInShaderIndex(program), "", ""};
        if (!assemble(effects, inPlace, again.vertex, again.fragment)) {
            failure = shown + "/" + file +
                ": not assembled into the fast path's per-pixel program: a part between EFFECT_START and "
                "EFFECT_END lines is missing";
            return;
        }
        if (again.index >= 0) programs.push_back(again);
    });
    return failure.empty();
}
