/*
 * Turns render-thread times, summed over a run, into per-frame figures with their shares, as a
 * table with a row per program or as one line with a part per effect. Both start from a program's
 * index, find its shader file through ProgramFile and then its effect through EffectOfFile.
 * ProgramFilesOfLog supplies the file names in creation order; for an index its list does not
 * cover, the built-in program rows are used. Entry 0 of the times is the game's own, so entry i
 * belongs to program i - 1.
 */
#include "stats_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "settings/effect_table.h"

namespace {

// The file of the program created `program`-th; empty when not known.
std::string ProgramFile(size_t program, const std::vector<std::string>& files)
{
    if (program < files.size()) return files[program];
    size_t atStart = 0;
    for (const ProgramRow& row : ProgramRows) {
        if (!row.atStart) continue;
        // Counts only the rows made at the start: program 1 is the second such row, however many
        // others lie between.
        if (atStart++ == program) return row.file;
    }
    return "";
}

// The statistics row a program's time counts for ("Bloom"); null for a file the mod does not make.
const char* EffectOfFile(const std::string& file)
{
    // Tested before the rows, so the combined file gets its own label whatever they hold.
    if (file == kCombinedShaderFile) return kCombinedStatsLabel;
    for (const ProgramRow& row : ProgramRows) {
        // The effect's value is used as an index, so EffectRows must keep the order of EffectId.
        // None has no row to look up and is labelled here.
        if (file == row.file)
            return row.effect == EffectId::None ? "Grading"
                                                : EffectRows[static_cast<int>(row.effect)].statsLabel;
    }
    return nullptr;
}

std::string Row(const char* effect, const char* program, double milliseconds, double total)
{
    // With 2.5 ms of a total of 10, the last columns read 2.500 and 25.0%. A total of zero gives a
    // share of 0.0 instead of a division by zero.
    char line[160];
    snprintf(line, sizeof line, "  %-18s %-22s %9.3f %7.1f%%\n", effect, program, milliseconds,
        total > 0 ? 100.0 * milliseconds / total : 0.0);
    return line;
}

} // namespace

std::string StatsLine(
    const std::vector<double>& milliseconds, int frames, const std::vector<std::string>& programFiles)
{
    // With no frames the factor is 0, so each figure comes out as zero.
    const double perFrame = frames > 0 ? 1.0 / frames : 0.0;
    double total = 0;
    for (double value : milliseconds) total += value * perFrame;
    std::vector<std::pair<std::string, double>> parts;
    if (!milliseconds.empty()) parts.emplace_back("the game", milliseconds[0] * perFrame);
    for (size_t i = 1; i < milliseconds.size(); ++i) {
        if (milliseconds[i] <= 0) continue;
        const char* effect = EffectOfFile(ProgramFile(i - 1, programFiles));
        const std::string name = effect != nullptr ? effect : "other";
        // A linear search in a vector keeps the effects in the order they first appear. Times of
        // 40 for the game, then 30, 10 and 20 for Bloom, Grading and Bloom over 10 frames give
        // "render thread 10.0 ms: the game 4.0 (40%), Bloom 5.0 (50%), Grading 1.0 (10%)".
        auto part = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; });
        if (part == parts.end()) part = parts.insert(parts.end(), {name, 0.0});
        part->second += milliseconds[i] * perFrame;
    }
    char text[64];
    snprintf(text, sizeof text, "render thread %.1f ms:", total);
    std::string line = text;
    for (const auto& [name, ms] : parts) {
        snprintf(text, sizeof text, " %.1f (%.0f%%)", ms, total > 0 ? 100.0 * ms / total : 0.0);
        // The line ends in ':' only before the first part, which therefore gets a space and no
        // comma.
        line += (line.back() == ':' ? " " : ", ") + name + text;
    }
    return line;
}

std::vector<std::string> ProgramFilesOfLog(const std::string& logFile)
{
    std::vector<std::string> files;
    std::ifstream log(logFile);
    const std::string compiling = "[INFO]: Compiling ";
    // After a "Compiling" line, these say that the mod made no program of the file.
    const char* noProgram[] = {"[ERROR]: Failed to open shader file", "[ERROR]: Missing "};
    // True while there is no name to take back: before the first "Compiling" line, and after a
    // removal, so that a second error about one file does not drop the file before it.
    bool madeLast = true;
    for (std::string line; std::getline(log, line);) {
        const bool none = std::any_of(std::begin(noProgram), std::end(noProgram),
            [&](const char* start) { return line.compare(0, strlen(start), start) == 0; });
        if (none && !madeLast) {
            files.pop_back();
            madeLast = true;
        }
        // Compiling a, Compiling b, then a "Missing" error leaves just a. A log that cannot be
        // opened yields no lines and so an empty list.
        if (line.compare(0, compiling.size(), compiling) != 0) continue;
        files.push_back(line.substr(compiling.size()));
        madeLast = false;
    }
    return files;
}

std::string StatsTable(
    const std::vector<double>& milliseconds, int frames, const std::vector<std::string>& programFiles)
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
    // Unlike StatsLine, programs of one effect are not merged here: each drawn program keeps its
    // own row.
    for (size_t i = 1; i < milliseconds.size(); ++i) {
        if (milliseconds[i] <= 0) continue; // not drawn: the effect is off
        const size_t program = i - 1;
        std::string file = ProgramFile(program, programFiles);
        const char* effect = EffectOfFile(file);
        // A program without a known effect is shown by its number, counted from 0: entry 3 becomes
        // "program 2" under "other".
        if (effect == nullptr) file = "program " + std::to_string(program);
        table += Row(effect != nullptr ? effect : "other", file.c_str(), milliseconds[i] * perFrame, total);
    }
    // The total is its own share, so this row shows 100.0%, or 0.0% when nothing was measured.
    table += Row("total", "", total, total);
    return table;
}
