// lumenvista-preview: runs the mod in the desktop world on the built-in scene or a screenshot and
// writes the frames asked for, a before/after image, the mod's log and its settings file.
//
// Inputs are checked before anything runs; every output is written into a staging folder beside
// the output folder and moved in at the end. The "before" half of the before/after image comes
// from this program run once more as a child process without the mod, since a loaded mod cannot
// be unloaded.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "images.h"
#include "inputs.h"
#include "looks.h"
#include "options.h"
#include "outputs.h"
#include "session_run.h"
#include "shader_check.h"
#include "stats_table.h"
#include "stop.h"
#include "world.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kSideBySideName[] = "before-after.png";

struct Plan {
    Options options;
    WorldPaths world;
    std::string settings;     // the settings file used
    std::string settingsText; // as read before the run
    SessionSetup session;
};

std::string Absolute(const std::string& path)
{
    std::error_code error;
    return path.empty() ? path : fs::absolute(path, error).string();
}

int UsageError(const std::string& error)
{
    fprintf(stderr, "lumenvista-preview: %s\nusage: lumenvista-preview [options] (--help lists them)\n",
        error.c_str());
    return 2;
}

int Fail(const std::string& error)
{
    fprintf(stderr, "lumenvista-preview: %s\n", error.c_str());
    return 1;
}

std::string ShaderFolder(const Plan& plan)
{
    return plan.options.shaders.empty() ? plan.world.shaders : plan.options.shaders;
}

// Everything the run reads, checked before it starts; the exit code when it fails, else 0.
int CheckInputs(Plan& plan)
{
    Options& options = plan.options;
    std::string error;
    if (!CheckPreset(options, plan.world, error)) return UsageError(error);
    plan.settings = SettingsFileOf(options, plan.world);
    if (!ReadWholeFile(plan.settings, plan.settingsText, error))
        return Fail("cannot read the settings file " + NamedPath(plan.settings) + ": " + error);
    if (!options.script.empty()) {
        std::string text;
        if (!ReadWholeFile(options.script, text, error))
            return Fail("cannot read the session script " + NamedPath(options.script) + ": " + error);
        if (!ParseSessionScript(text, plan.session.script, error))
            return Fail("the session script '" + options.script + "', " + error);
        options.frames = RunFrameCount(options, plan.session.script);
        if (!CheckScriptFrames(plan.session.script, options.frames, error))
            return Fail("the session script '" + options.script + "', " + error);
    }
    if (!SaveListFrames(options.save, options.frames, plan.session.saved, error)) return UsageError(error);
    if (!CheckImages(plan.options, error)) return Fail(error);
    if (options.withMod &&
        !CheckFolder(options.mods.empty() ? plan.world.mods : options.mods, "mods folder", error))
        return Fail(error);
    if (!CheckFolder(ShaderFolder(plan), "shader folder", error)) return Fail(error);
    return 0;
}

// This program once more, without the mod, writing only its last frame into `folder`.
std::vector<std::string> BeforeArguments(const Plan& plan, const std::string& folder)
{
    const Options& o = plan.options;
    std::vector<std::string> arguments = {plan.world.executable, "--no-mod", "--no-compare", "--save", "last",
        "--out", folder, "--frames", std::to_string(o.frames), "--frame-ms", std::to_string(o.frameMs),
        "--size", std::to_string(o.width) + "x" + std::to_string(o.height), "--settings",
        Absolute(plan.settings)};
    const std::pair<const char*, std::string> optional[] = {
        {"--image", o.image}, {"--depth", o.depth}, {"--script", o.script}, {"--shaders", o.shaders}};
    for (const auto& [name, value] : optional) {
        if (value.empty()) continue;
        arguments.push_back(name);
        arguments.push_back(Absolute(value));
    }
    return arguments;
}

pid_t StartChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Only calls that are safe in the child of a process with threads, up to the exec.
        // It ends with this process however that ends (SIGKILL too): it writes into this run's
        // staging folder, and has no use of its own.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        // Not with this thread's blocked stop signals.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    SetStopChild(pid);
    return pid;
}

bool WriteSideBySide(
    const std::string& beforeFolder, const SessionSetup& session, const Image& after, std::string& error)
{
    Image before;
    if (!LoadPng(beforeFolder + "/" + FrameFileName(session.frames - 1), "the frame without the mod", before,
            error))
        return false;
    if (before.width != after.width || before.height != after.height) {
        error = "the frames with and without the mod differ in size";
        return false;
    }
    const Image image = SideBySide(before, after, "before: the game alone", "after: with Lumenvista");
    return WritePng(session.folder + kSideBySideName, image, error);
}

void PrintSummary(const Plan& plan, const SessionResult& result, const std::vector<std::string>& written)
{
    const Options& o = plan.options;
    printf("Lumenvista preview: %d frames of %s at %dx%d%s\n", o.frames,
        o.image.empty() ? "the built-in scene" : ("'" + o.image + "'").c_str(), o.width, o.height,
        o.withMod ? (", settings '" + plan.settings + "'").c_str() : ", without the mod");
    std::string folder = fs::path(o.out).lexically_normal().string();
    if (folder.back() != '/') folder += '/';
    printf("wrote into %s:\n", folder.c_str());
    std::string frames;
    for (const std::string& name : result.frames) frames += (frames.empty() ? "" : " ") + name;
    if (!frames.empty()) printf("  %s  (frames, counted from 0)\n", frames.c_str());
    for (const std::string& name : written) {
        if (name == kSideBySideName)
            printf("  %s  the last frame without (left) and with (right) the mod\n", name.c_str());
        if (name == kLogFileName) printf("  %s  the mod's log\n", name.c_str());
        if (name == kStatsCsvName) printf("  %s  the statistics below, a row per program\n", name.c_str());
        if (name == kConfigFileName)
            printf("  %s  the settings at the end of the run (%s)\n", name.c_str(),
                result.saves.lastFailed      ? "the last save through the menu failed: not what it saved"
                    : result.saves.saved > 0 ? "saved through the menu"
                                             : "not saved in the session");
    }
}

// The mod's log says that a shader failed but not where: say it by file and line, naming the
// files as the user named the folder, or by the folder the default link leads to. True when a
// shader failed.
bool ReportShaderErrors(const Plan& plan, const std::string& log)
{
    std::string text, error;
    if (!ReadWholeFile(log, text, error)) return false;
    const std::vector<std::string> files = FilesOfFailedShaders(text);
    if (files.empty()) return false;
    const std::string shown = ShownShaderFolder(plan.options.shaders, plan.world.shaders);
    std::vector<std::string> errors;
    if (!FindShaderErrors(ShaderFolder(plan), shown, files, errors, error)) {
        fprintf(
            stderr, "lumenvista-preview: a shader failed (see the log); %s to say where\n", error.c_str());
        return true;
    }
    for (const std::string& line : errors) fprintf(stderr, "lumenvista-preview: %s\n", line.c_str());
    // One the mod could not open (over its size limit, say) but that reads here.
    if (errors.empty()) fprintf(stderr, "lumenvista-preview: a shader failed (see the log)\n");
    return true;
}

int Stopped()
{
    fprintf(stderr, "lumenvista-preview: %s\n", StopMessage().c_str());
    return StopExitCode();
}

// The staging folder with the data folder and the settings copy, and the session to run in it.
int PrepareSession(Plan& plan, OutputFolder& out)
{
    const Options& o = plan.options;
    std::string error;
    if (!out.Prepare(o.out, error)) return Fail(error);
    std::error_code code;
    SetStopFolders(out.staging(), out.created() ? fs::absolute(o.out, code).string() : "");

    SessionSetup& session = plan.session;
    session.game = plan.world.game;
    session.mods = o.withMod ? (o.mods.empty() ? plan.world.mods : o.mods) : "";
    session.folder = out.staging();
    session.width = o.width;
    session.height = o.height;
    session.frames = o.frames;
    session.frameMs = o.frameMs;
    session.image = o.image;
    session.depth = o.depth;
    session.stats = o.stats && o.withMod;
    const std::string shaders = ShaderFolder(plan);
    if (!MakeDataFolder(out.staging(), shaders, session.data, error)) return Fail(error);
    if (o.withMod && !CheckModPaths(o.out, session, shaders, error)) return Fail(error);
    // While it measures, the mod times its effects too, for the table's timer column.
    const std::string settingsText = session.stats ? WithModTimers(plan.settingsText) : plan.settingsText;
    if (!WriteIntoFile(out.staging() + kConfigFileName, settingsText, error))
        return Fail("cannot copy the settings file '" + plan.settings + "': " + error);
    return 0;
}

// The session, and the run without the mod into `beforeFolder` when `compare`: alongside, except
// while timing, which it would disturb.
int RunWithAndWithout(
    Plan& plan, bool compare, const std::string& beforeFolder, SessionResult& result, bool& shadersFailed)
{
    const SessionSetup& session = plan.session;
    pid_t child = -1;
    const auto startChild = [&] {
        child = StartChild(BeforeArguments(plan, beforeFolder));
        return child > 0;
    };
    if (compare && !session.stats && !startChild())
        return Fail("cannot run itself again for the frame without the mod");
    std::string error;
    const bool ran = RunSession(session, result, error);
    if (compare && session.stats && ran && !startChild())
        return Fail("cannot run itself again for the frame without the mod");
    if (!ran) EndStopChild();
    const bool childDone = child <= 0 || WaitForChild(child);
    if (StopRequested()) return Stopped();
    if (!ran) return Fail(error);
    shadersFailed = plan.options.withMod && ReportShaderErrors(plan, session.folder + kLogFileName);
    if (!childDone) return Fail("the run without the mod failed (see the messages above)");
    return 0;
}

// What the session saved through the menu into the user's file, from `saved`; the exit code.
int SaveBack(const Plan& plan, const SessionResult& result, const std::string& saved, bool savedStays)
{
    const ModSaveRecord& saves = result.saves;
    if (saves.lastFailed)
        return Fail("the session's last save through the menu failed (" + saves.failure +
            "): what it saved is lost, and '" + plan.settings + "' is as it was");
    if (saves.failed > 0)
        printf("a save through the menu failed (%s), but a later one saved it all\n", saves.failure.c_str());
    if (saves.saved == 0) return 0;
    std::string message;
    if (!SaveLookBack(plan.settings, plan.world, saved, plan.settingsText, savedStays, message))
        return Fail(message);
    printf("%s\n", message.c_str());
    return 0;
}

// Moves the outputs into the output folder, says what was written and writes a menu save back,
// even when the outputs could not be moved in.
int Finish(const Plan& plan, OutputFolder& out, const SessionResult& result,
    const std::vector<std::string>& written, bool shadersFailed)
{
    std::string error;
    const bool moved = out.Commit(written, error);
    if (moved) {
        PrintSummary(plan, result, written);
    } else {
        Fail(error);
    }
    // Where the settings file the session saved is now: moved in, or still in the staging folder.
    std::error_code code;
    const bool staged = fs::exists(out.staging() + kConfigFileName, code);
    const std::string saved = (staged ? out.staging() : out.folder() + "/") + kConfigFileName;
    const int saving = SaveBack(plan, result, saved, !staged);
    if (plan.session.stats) {
        const std::string log = out.folder() + "/" + kLogFileName;
        fputs(StatsTable(result.times, ProgramFilesOfLog(log), TimerFiguresOfLog(log)).c_str(), stdout);
    }
    return !moved || saving != 0 || shadersFailed ? 1 : 0;
}

// The statistics as a file too; the run's settings without the timers it turned on.
bool WriteStats(const Plan& plan, const SessionResult& result, std::string& error)
{
    const std::string folder = plan.session.folder;
    const std::string log = folder + kLogFileName;
    const std::string csv = StatsCsv(result.times, ProgramFilesOfLog(log), TimerFiguresOfLog(log));
    return WriteIntoFile(folder + kStatsCsvName, csv, error) &&
        RestoreModTimers(folder + kConfigFileName, plan.settingsText, error);
}

int Run(Plan& plan)
{
    if (const int failed = CheckInputs(plan); failed != 0) return failed;
    OutputFolder out;
    if (const int failed = PrepareSession(plan, out); failed != 0) return failed;
    const Options& o = plan.options;
    const bool compare = o.compare && o.withMod;
    const std::string beforeFolder = out.staging() + "before";
    SessionResult result;
    bool shadersFailed = false;
    if (const int failed = RunWithAndWithout(plan, compare, beforeFolder, result, shadersFailed); failed != 0)
        return failed;

    std::vector<std::string> written = result.frames;
    std::string error;
    if (compare) {
        if (!WriteSideBySide(beforeFolder, plan.session, result.last, error)) return Fail(error);
        written.emplace_back(kSideBySideName);
    }
    // Settings taken from the output folder itself are the user's file: written into, not replaced.
    std::error_code code;
    const bool settingsInOut = fs::equivalent(plan.settings, fs::path(o.out) / kConfigFileName, code);
    if (o.withMod) {
        written.emplace_back(kLogFileName);
        if (!settingsInOut) written.emplace_back(kConfigFileName);
    }
    if (plan.session.stats) {
        if (!WriteStats(plan, result, error)) return Fail(error);
        written.emplace_back(kStatsCsvName);
    }
    // From here on the run completes: a stop would leave a half-moved output.
    if (StopRequested()) return Stopped();
    return Finish(plan, out, result, written, shadersFailed);
}

} // namespace

int main(int argc, char** argv)
{
    StartStopWatch();
    Plan plan;
    std::string error;
    switch (ParseOptions(argc, argv, plan.options, error)) {
    case ParseResult::Help:
        fputs(UsageText(), stdout);
        return 0;
    case ParseResult::Error:
        return UsageError(error);
    case ParseResult::Run:
        break;
    }
    plan.world = FindWorld();
    return Run(plan);
}
