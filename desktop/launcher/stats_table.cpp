/*
 * Turns accumulated milliseconds into per-frame text, either one row per program or a single line
 * with one part per effect. Both forms divide by the frame count, sum all slots for the total,
 * print slot 0 as the game and leave out later slots that are not positive. Slot i belongs to
 * program i - 1, whose position in a fixed table gives its labels.
 */
#include "stats_table.h"

#include <algorithm>
#include <cstdio>

namespace {

// The mod creates its programs in this order, one per shader file; the fast path's own program
// comes last, the first time that path runs.
struct ProgramName {
    const char* effect;
    const char* file;
};
// Position is the lookup key: entry 4, bloom.glsl, labels milliseconds[5], so a reordering here
// mislabels the measurements.
constexpr ProgramName kPrograms[] = {
    {"Grading", "grading.glsl"},
    {"FXAA", "fxaa.glsl"},
    {"Colour correction", "colorCorrection.glsl"},
    {"Vignette", "vignette.glsl"},
    {"Bloom", "bloom.glsl"},
    {"Bloom", "bloom_blur.glsl"},
    {"Bloom", "bloom_darken.glsl"},
    {"Depth of field", "DOF.glsl"},
    {"Depth of field", "DOF_blur.glsl"},
    {"Emboss", "emboss.glsl"},
    {"Trails", "trails.glsl"},
    {"Per-pixel (fast)", "combined.glsl"},
};

// A total of zero prints a share of 0.0% instead of dividing by it.
std::string Row(const char* effect, const char* program, double milliseconds, double total)
{
    char line[160];
    snprintf(line, sizeof line, "  %-18s %-22s %9.3f %7.1f%%\n", effect, program, milliseconds,
        total > 0 ? 100.0 * milliseconds / total : 0.0);
    return line;
}

} // namespace

std::string StatsLine(const std::vector<double>& milliseconds, int frames)
{
    // With no frames every time becomes 0 rather than infinite.
    const double perFrame = frames > 0 ? 1.0 / frames : 0.0;
    double total = 0;
    for (double value : milliseconds) total += value * perFrame;
    std::vector<std::pair<std::string, double>> parts;
    if (!milliseconds.empty()) parts.emplace_back("the game", milliseconds[0] * perFrame);
    for (size_t i = 1; i < milliseconds.size(); ++i) {
        if (milliseconds[i] <= 0) continue;
        const char* effect = ProgramEffect(i - 1);
        const std::string name = effect != nullptr ? effect : "other";
        // Programs of one effect add up in the part its first drawn program opened; those past the
        // table share "other".
        auto part = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; });
        // The insertion can move the elements, so the iterator is taken anew from its result.
        if (part == parts.end()) part = parts.insert(parts.end(), {name, 0.0});
        part->second += milliseconds[i] * perFrame;
    }
    char text[64];
    snprintf(text, sizeof text, "render thread %.1f ms:", total);
    std::string line = text;
    for (const auto& [name, ms] : parts) {
        snprintf(text, sizeof text, " %.1f (%.0f%%)", ms, total > 0 ? 100.0 * ms / total : 0.0);
        // Only the heading ends in ':', so later parts get a comma. {12, 0, 0, 0, 0, 4, 2, 2} over
        // 2 frames gives "render thread 10.0 ms: the game 6.0 (60%), Bloom 4.0 (40%)".
        line += (line.back() == ':' ? " " : ", ") + name + text;
    }
    return line;
}

const char* ProgramEffect(size_t program)
{
    return program < sizeof kPrograms / sizeof kPrograms[0] ? kPrograms[program].effect : nullptr;
}

std::string StatsTable(const std::vector<double>& milliseconds, int frames)
{
    const double perFrame = frames > 0 ? 1.0 / frames : 0.0;
    double total = 0;
    for (double value : milliseconds) total += value * perFrame;

    char heading[160];
    snprintf(heading, sizeof heading,
        "render-thread time per frame, over %d frame%s (each draw finished before the next):\n", frames,
        frames == 1 ? "" : "s");
    std::string table = heading;
    char columns[160];
    snprintf(columns, sizeof columns, "  %-18s %-22s %9s %8s\n", "effect", "program", "ms/frame", "share");
    table += columns;
    if (!milliseconds.empty())
        table += Row("the game", "(scene, targets, 2-D)", milliseconds[0] * perFrame, total);
    for (size_t i = 1; i < milliseconds.size(); ++i) {
        if (milliseconds[i] <= 0) continue; // not drawn: the effect is off
        const size_t program = i - 1;
        char other[32];
        // A program past the table is shown by its index: milliseconds[13] becomes "program 12".
        snprintf(other, sizeof other, "program %zu", program);
        const bool known = program < sizeof kPrograms / sizeof kPrograms[0];
        table += Row(known ? kPrograms[program].effect : "other", known ? kPrograms[program].file : other,
            milliseconds[i] * perFrame, total);
    }
    table += Row("total", "", total, total);
    return table;
}
