#include "live_shaders.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

#include "assembled_programs.h"
#include "outputs.h"
#include "settings/effect_table.h"
#include "shader_check.h"
#include "standin_game.h"
#include "stats_table.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLookEvery = std::chrono::milliseconds(200);

struct FileState {
    int64_t modified = 0; // nanoseconds
    int64_t size = -1;
};

struct Watch {
    std::string folder, shown, log;
    std::map<std::string, FileState> files; // by name
    std::deque<std::string> changed;        // names waiting to be built again
    std::string asked;                      // the name asked for at this frame
    ShaderParts askedParts;
    bool assembling = false;                                // asked: the fast path's programs that hold it
    std::map<std::string, std::vector<std::string>> errors; // by name
    std::vector<std::string> errorLines;
    Clock::time_point lookedAt;
};

Watch watch;

FileState StateOf(const fs::path& path)
{
    struct stat status { };
    if (stat(path.c_str(), &status) != 0) return {};
    return {static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
        static_cast<int64_t>(status.st_size)};
}

void LookAtFolder()
{
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(watch.folder, code)) {
        if (entry.path().extension() != ".glsl") continue;
        const std::string name = entry.path().filename().string();
        const FileState now = StateOf(entry.path());
        auto known = watch.files.find(name);
        if (known == watch.files.end()) {
            watch.files[name] = now;
            continue;
        }
        if (now.modified == known->second.modified && now.size == known->second.size) continue;
        known->second = now;
        if (std::find(watch.changed.begin(), watch.changed.end(), name) == watch.changed.end())
            watch.changed.push_back(name);
    }
}

// The index among the mod's programs of the one made from `name`; -1 when it made none (yet).
int ProgramIndexOf(const std::string& name)
{
    const std::vector<std::string> files = ProgramFilesOfLog(watch.log);
    const auto found = std::find(files.begin(), files.end(), name);
    return found == files.end() ? -1 : static_cast<int>(found - files.begin());
}

// The effects that draw with the program made from `name` (none for the grading and the fast
// path's per-pixel program), by their labels.
std::string EffectsOfFile(const std::string& name)
{
    std::string labels;
    for (const ProgramRow& row : ProgramRows)
        if (row.file == name && row.effect != EffectId::None)
            labels += (labels.empty() ? "" : ", ") +
                std::string(EffectRows[static_cast<int>(row.effect)].statsLabel);
    return labels;
}

void SetErrors(const std::string& name, std::vector<std::string> lines)
{
    if (lines.empty()) {
        watch.errors.erase(name);
    } else {
        watch.errors[name] = std::move(lines);
    }
    watch.errorLines.clear();
    for (const auto& [file, fileLines] : watch.errors)
        watch.errorLines.insert(watch.errorLines.end(), fileLines.begin(), fileLines.end());
}

} // namespace

void WatchShaders(const std::string& folder, const std::string& shown, const std::string& log)
{
    watch = Watch{};
    watch.folder = folder;
    watch.shown = shown;
    watch.log = log;
    LookAtFolder();
    watch.lookedAt = Clock::now();
}

void ReloadChangedShader()
{
    if (watch.folder.empty() || !watch.asked.empty()) return;
    if (Clock::now() - watch.lookedAt >= kLookEvery) {
        LookAtFolder();
        watch.lookedAt = Clock::now();
    }
    while (!watch.changed.empty()) {
        const std::string name = watch.changed.front();
        watch.changed.pop_front();
        const std::string shown = watch.shown + "/" + name;
        std::string file, error, missing;
        ShaderParts parts;
        if (!ReadWholeFile(watch.folder + "/" + name, file, error)) {
            SetErrors(name, {shown + ": cannot be read: " + error});
            continue;
        }
        if (!CutShaderFile(file, parts, missing)) {
            SetErrors(name, {shown + missing});
            continue;
        }
        // A file the mod made no program of yet is read as it is when it does. The file's own
        // program is built first (combined.glsl, which has none, is only tried on its own), so that
        // its errors are counted in its lines; the fast path's programs that hold its part follow.
        const int index = name == kCombinedShaderFile ? -1 : ProgramIndexOf(name);
        const char* vertex = parts.text[0].c_str();
        const char* fragment = parts.text[1].c_str();
        if (index >= 0 ? !GameStandInReplaceShader(index, vertex, fragment)
                       : !AssembledProgramsHold(name) || !GameStandInTryShader(vertex, fragment))
            continue;
        watch.asked = name;
        watch.askedParts = parts;
        watch.assembling = false;
        return;
    }
}

std::string TakeShaderReload()
{
    if (watch.asked.empty()) return "";
    char failure[4096] = "";
    const int outcome = GameStandInShaderReplaced(failure, sizeof failure);
    if (outcome < 0) return "";
    const std::string name = watch.asked, shown = watch.shown + "/" + name;
    std::vector<std::string> lines;
    if (outcome == 1 && !watch.assembling) {
        // Between frames: the fast path's programs are assembled again now and built at the next.
        std::vector<AssembledProgram> programs;
        std::string error;
        if (!AssembleAgain(name, watch.folder, watch.shown, programs, error)) {
            lines.push_back(error);
        } else {
            for (const AssembledProgram& program : programs)
                if (GameStandInReplaceShader(program.index, program.vertex.c_str(), program.fragment.c_str()))
                    watch.assembling = true;
            if (watch.assembling) return "";
        }
    }
    watch.asked.clear();
    if (outcome == 1 && lines.empty()) {
        SetErrors(name, {});
        return shown + ": reloaded";
    }
    const std::string text = failure;
    const size_t colon = text.find(": ");
    const std::string step = text.substr(0, colon),
                      message = colon == std::string::npos ? text : text.substr(colon + 2);
    if (outcome == 0 && watch.assembling) {
        // Its lines count in the assembled text, which is no file.
        std::istringstream messageLines(message);
        for (std::string line; std::getline(messageLines, line);)
            if (!line.empty())
                lines.push_back(
                    shown + " (" + step + ", assembled into the fast path's per-pixel program): " + line);
    } else if (outcome == 0) {
        AddShaderMessages(message, shown, watch.askedParts, step, lines);
    }
    SetErrors(name, lines);
    const std::string effects = EffectsOfFile(name);
    return shown + ": does not build; the last good one runs on" +
        (effects.empty() ? "" : " (" + effects + " marked \"shader error\" in the panel)");
}

bool EffectShaderBroken(int effect)
{
    for (const auto& [file, lines] : watch.errors)
        for (const ProgramRow& row : ProgramRows)
            if (row.file == file && static_cast<int>(row.effect) == effect) return true;
    return false;
}

const std::vector<std::string>& ShaderErrors() { return watch.errorLines; }
