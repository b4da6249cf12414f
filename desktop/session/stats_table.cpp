/*
 * Turns summed render-thread milliseconds into per-frame rows and prints them as a line, a table
 * or CSV. StatsRows does the arithmetic and the naming, and the three printers format what it
 * returns, so a change there reaches every output. The two log readers supply its optional inputs:
 * program files matched by creation order, and timer figures matched by effect label.
 * WithModTimers and RestoreModTimers bracket a measuring run, the first before it and the second
 * after.
 */
#include "stats_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ini_store.h"
#include "modframe/log_texts.h"
#include "settings/effect_table.h"

namespace {

// The mod's setting that times its effects while the Stats page is closed.
constexpr char kTimersSection[] = "Misc";
constexpr char kTimersKey[] = "Stats";

// The file of the program created `program`-th; empty when not known.
std::string ProgramFile(size_t program, const std::vector<std::string>& files)
{
    // The list from the log wins. With an empty list, programs are matched to the rows marked
    // atStart: program 1 is the second such row, whatever unmarked rows lie between.
    if (program < files.size()) return files[program];
    size_t atStart = 0;
    for (const ProgramRow& row : ProgramRows) {
        if (!row.atStart) continue;
        if (atStart++ == program) return row.file;
    }
    return "";
}

// The statistics row a program's time counts for ("Bloom"); null for a file the mod does not make.
const char* EffectOfFile(const std::string& file)
{
    if (file == kCombinedShaderFile) return kCombinedStatsLabel;
    // The enum value is used as an index, so EffectRows must stay in EffectId's order. A row
    // without an effect counts as grading.
    for (const ProgramRow& row : ProgramRows) {
        if (file == row.file)
            return row.effect == EffectId::None ? "Grading"
                                                : EffectRows[static_cast<int>(row.effect)].statsLabel;
    }
    return nullptr;
}

} // namespace

// Adds up all rows before printing, since each share needs the full total. A game row of 2.0 ms
// and two Bloom rows of 0.5 give "render thread 3.0 ms: the game 2.0 (67%), Bloom 1.0 (33%)".
std::string StatsLine(const MeasuredTimes& measured, const std::vector<std::string>& programFiles)
{
    // Each effect's rows together, in the rows' order.
    std::vector<std::pair<std::string, double>> parts;
    double total = 0;
    for (const StatsRow& row : StatsRows(measured, programFiles, {})) {
        total += row.milliseconds;
        auto part =
            std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == row.effect; });
        if (part == parts.end()) part = parts.insert(parts.end(), {row.effect, 0.0});
        part->second += row.milliseconds;
    }
    char text[64];
    snprintf(text, sizeof text, "render thread %.1f ms:", total);
    std::string line = text;
    for (const auto& [name, ms] : parts) {
        snprintf(text, sizeof text, " %.1f (%.0f%%)", ms, total > 0 ? 100.0 * ms / total : 0.0);
        // The line ends in a colon only before the first part; later it ends in the bracket of the
        // part before.
        line += (line.back() == ':' ? " " : ", ") + name + text;
    }
    return line;
}

// Adds each file when its compile line appears and takes it back if an error follows. A log that
// cannot be opened gives an empty list, which sends ProgramFile to its start order.
std::vector<std::string> ProgramFilesOfLog(const std::string& logFile)
{
    std::vector<std::string> files;
    std::ifstream log(logFile);
    const std::string compiling = "[INFO]: Compiling ";
    // After a "Compiling" line, these say that the mod made no program of the file.
    const char* noProgram[] = {"[ERROR]: Failed to open shader file", "[ERROR]: Missing "};
    // Starts true so that an error before any compile line pops nothing from the empty list; set
    // again after a pop, so two errors for one file remove only that file.
    bool madeLast = true;
    for (std::string line; std::getline(log, line);) {
        const bool none = std::any_of(std::begin(noProgram), std::end(noProgram),
            [&](const char* start) { return line.compare(0, strlen(start), start) == 0; });
        if (none && !madeLast) {
            files.pop_back();
            madeLast = true;
        }
        if (line.compare(0, compiling.size(), compiling) != 0) continue;
        files.push_back(line.substr(compiling.size()));
        madeLast = false;
    }
    return files;
}

std::map<std::string, double> TimerFiguresOfLog(const std::string& logFile)
{
    // The log's lines, up to their first conversion; the last set in the log stands.
    const std::string prefix = logtext::GpuTimeOfEffect.prefix;
    const std::string effectFormat = logtext::kGpuTimeOfEffect;
    const std::string frameFormat = logtext::kGpuTimeOfFrame;
    const std::string effect = prefix + effectFormat.substr(0, effectFormat.find('%'));
    const std::string frame = prefix + frameFormat.substr(0, frameFormat.find('%'));
    std::map<std::string, double> figures;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);) {
        // Tested first, so a line that fits both prefixes is read as the frame's.
        if (line.compare(0, frame.size(), frame) == 0) {
            const size_t game = line.find("the game ");
            // 9 is the length of "the game "; strtod stops at the first character after the
            // number.
            if (game != std::string::npos) figures[kGameRow] = strtod(line.c_str() + game + 9, nullptr);
        } else if (line.compare(0, effect.size(), effect) == 0) {
            const size_t colon = line.find(": ", effect.size());
            if (colon == std::string::npos) continue;
            // The label lies between the prefix and the colon: a tail of "Bloom: 0.42" stores 0.42
            // under "Bloom". Assigning lets later lines replace earlier ones.
            figures[line.substr(effect.size(), colon - effect.size())] =
                strtod(line.c_str() + colon + 2, nullptr);
        }
    }
    return figures;
}

// With programs {200, 0, 100}, speedBlur 100 and 100 frames, the total is 4.0 ms: the game gets
// 2.0 (50%), program 1 gets 1.0 (25%) and the speed blur 1.0 (25%). Program 0 has no row.
std::vector<StatsRow> StatsRows(const MeasuredTimes& measured, const std::vector<std::string>& programFiles,
    const std::map<std::string, double>& timers)
{
    const std::vector<double>& milliseconds = measured.programs;
    // Zero frames make every time and share 0 instead of dividing by zero.
    const double perFrame = measured.frames > 0 ? 1.0 / measured.frames : 0.0;
    double total = measured.speedBlur * perFrame;
    for (double value : milliseconds) total += value * perFrame;
    std::vector<StatsRow> rows;
    const auto add = [&](const std::string& effect, const std::string& program, double ms) {
        StatsRow row{effect, program, ms, total > 0 ? 100.0 * ms / total : 0.0, -1.0};
        // An effect's timer times its programs together: its figure stands on its first row.
        const auto timer = timers.find(effect);
        // Looked up before the new row is added, or the row would find itself and no effect would
        // get its timer.
        const bool first =
            std::none_of(rows.begin(), rows.end(), [&](const StatsRow& r) { return r.effect == effect; });
        if (timer != timers.end() && first) row.timerMs = timer->second;
        rows.push_back(row);
    };
    if (!milliseconds.empty()) add(kGameRow, "(scene, targets, 2-D)", milliseconds[0] * perFrame);
    for (size_t i = 1; i < milliseconds.size(); ++i) {
        if (milliseconds[i] <= 0) continue; // not drawn: the effect is off
        // Slot 0 is the game's, so slot 3 belongs to program 2.
        const size_t program = i - 1;
        std::string file = ProgramFile(program, programFiles);
        const char* effect = EffectOfFile(file);
        if (effect == nullptr) file = "program " + std::to_string(program);
        add(effect != nullptr ? effect : "other", file, milliseconds[i] * perFrame);
    }
    if (measured.speedBlur > 0) add(kSpeedBlurRow, "(layers at the flush)", measured.speedBlur * perFrame);
    return rows;
}

std::string StatsTable(const MeasuredTimes& measured, const std::vector<std::string>& programFiles,
    const std::map<std::string, double>& timers)
{
    const int frames = measured.frames;
    char heading[200];
    snprintf(heading, sizeof heading,
        "render-thread time per frame, over %d frame%s (each draw finished before the next), and the "
        "mod's GPU timer:\n",
        frames, frames == 1 ? "" : "s");
    std::string table = heading;
    char line[200];
    snprintf(line, sizeof line, "  %-18s %-22s %9s %8s %9s\n", "effect", "program", "ms/frame", "share",
        "timer ms");
    table += line;
    double total = 0;
    for (const StatsRow& row : StatsRows(measured, programFiles, timers)) {
        total += row.milliseconds;
        // The share takes 7 characters plus the percent sign, which fills the heading's 8-wide
        // column.
        snprintf(line, sizeof line, "  %-18s %-22s %9.3f %7.1f%%", row.effect.c_str(), row.program.c_str(),
            row.milliseconds, row.share);
        table += line;
        if (row.timerMs >= 0) {
            snprintf(line, sizeof line, " %9.3f", row.timerMs);
            table += line;
        }
        table += "\n";
    }
    snprintf(line, sizeof line, "  %-18s %-22s %9.3f %7.1f%%\n", "total", "", total, total > 0 ? 100.0 : 0.0);
    return table + line;
}

// Every row has five fields: the numbers end in a comma, so a row without a timer figure leaves
// the last one empty. The game's program text holds commas and therefore comes out quoted.
std::string StatsCsv(const MeasuredTimes& measured, const std::vector<std::string>& programFiles,
    const std::map<std::string, double>& timers)
{
    // A field with a comma or a quote in it is quoted, its quotes doubled.
    const auto field = [](const std::string& text) {
        if (text.find_first_of(",\"") == std::string::npos) return text;
        std::string quoted = "\"";
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    std::string csv = "effect,program,ms,share,timer_ms\n";
    for (const StatsRow& row : StatsRows(measured, programFiles, timers)) {
        char numbers[80];
        snprintf(numbers, sizeof numbers, "%.4f,%.2f,", row.milliseconds, row.share);
        csv += field(row.effect) + "," + field(row.program) + "," + numbers;
        if (row.timerMs >= 0) {
            snprintf(numbers, sizeof numbers, "%.2f", row.timerMs);
            csv += numbers;
        }
        csv += "\n";
    }
    return csv;
}

std::string WithModTimers(const std::string& settingsText)
{
    IniDocument document = ParseIni(settingsText);
    SetIniValue(document, kTimersSection, kTimersKey, "1");
    return SerialiseIni(document);
}

// Loads the file as it stands after the run and sets just this key, so other settings changed
// meanwhile are kept. A failed load returns before anything is saved.
bool RestoreModTimers(const std::string& settingsFile, const std::string& settingsText, std::string& error)
{
    IniDocument document;
    if (!LoadIniFile(settingsFile, document, error)) return false;
    // A key the file did not have is filled in with its default, as a run without --stats does.
    const std::string* own = FindIniValue(ParseIni(settingsText), kTimersSection, kTimersKey);
    SetIniValue(document, kTimersSection, kTimersKey, own != nullptr ? *own : "0");
    return SaveIniFile(settingsFile, document, error);
}
