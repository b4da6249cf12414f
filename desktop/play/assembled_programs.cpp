/*
 * Turns an edited shader file into new stage texts by walking the mod's own program tables and
 * calling the mod's own assembling function. FindAssembledPrograms has to succeed first: it fills
 * the three shared pointers, and until then EachProgram visits nothing, so AssembledProgramsHold
 * answers false and AssembleAgain succeeds with an empty list.
 */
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
    "_Z20AssemblePixelProgramRK15PixelProgramKeyRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_";
// The mangled name above spells out the parameter types, so a change to them must be made there
// too, or the lookup no longer finds the function.
decltype(&AssemblePixelProgram) assemble = nullptr;
const CheckedProgram* checked = nullptr;
const PixelProgramState* places = nullptr;

bool HoldsPartOf(PixelEffectSet effects, const std::string& file)
{
    if (file == kCombinedShaderFile) return true;
    // Bit n selects PixelEffects[n]: a set of 5 (bits 0 and 2) holds the files of PixelEffects[0]
    // and PixelEffects[2].
    for (int bit = 0; bit < kPixelEffectCount; ++bit)
        if ((effects & (1u << bit)) != 0 && file == PixelPartFile(PixelEffects[bit])) return true;
    return false;
}

// Calls `visit` with each key the mod assembled a program for and that program, for those it did
// not find broken (a program given from elsewhere is not the mod's assembly).
template <typename Visit> void EachProgram(Visit visit)
{
    if (checked == nullptr || places == nullptr || assemble == nullptr) return;
    for (int at = 0; at < kPixelProgramPlaces; ++at) {
        // The two tables run in parallel: checked[at] has the program and check result for the key
        // in places->places[at].
        const PixelPlace& place = places->places[at];
        if (!place.taken || place.given) continue;
        const CustomShaderHandle program = checked[at].program.load(std::memory_order_acquire);
        if (program != nullptr && checked[at].check.load(std::memory_order_acquire) != Broken)
            visit(place.key, program);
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
        // `missing` follows the file name directly in the message, so it has to bring its own
        // separator.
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
    // Each pointer is stored even when another is null; EachProgram tests all three, so a partial
    // find acts as none.
    checked = static_cast<const CheckedProgram*>(LocalSymbol(mod, "CheckedPrograms"));
    places = static_cast<const PixelProgramState*>(LocalSymbol(mod, "PixelPrograms"));
    assemble = reinterpret_cast<decltype(assemble)>(const_cast<void*>(LocalSymbol(mod, kAssembleSymbol)));
    return checked != nullptr && places != nullptr && assemble != nullptr;
}

bool AssembledProgramsHold(const std::string& file)
{
    bool held = false;
    EachProgram([&](const PixelProgramKey& key, CustomShaderHandle) {
        held = held || HoldsPartOf(key.effects, file);
    });
    return held;
}

bool AssembleAgain(const std::string& file, const std::string& folder, const std::string& shown,
    std::vector<AssembledProgram>& programs, std::string& failure)
{
    programs.clear();
    failure.clear();
    EachProgram([&](const PixelProgramKey& key, CustomShaderHandle program) {
        // The walk cannot stop early, so later programs are skipped once a reason is set, which
        // keeps the first one. HoldsPartOf comes before FilesRead so that an unreadable file
        // matters only to sets that hold the edited one.
        if (!failure.empty() || !HoldsPartOf(key.effects, file) ||
            !FilesRead(key.effects, folder, shown, failure))
            return;
        AssembledProgram again{GameStandInShaderIndex(program), "", ""};
        if (!assemble(key, again.vertex, again.fragment)) {
            failure = shown + "/" + file +
                ": not assembled into the fast path's per-pixel program: a part between EFFECT_START and "
                "EFFECT_END lines is missing";
            return;
        }
        // A negative index drops the program without failing the call.
        if (again.index >= 0) programs.push_back(again);
    });
    // After a failure `programs` may still hold those assembled before it.
    return failure.empty();
}
