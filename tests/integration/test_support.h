// Helpers of the desktop world's integration tests: a fresh folder per test, whole-file reads and
// writes, the loader stand-in's diagnostics, and running a program.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aml_standin.h"
#include "test_files.h"

namespace test {

// A new empty folder, removed with everything in it at the end of the test. Its path ends in '/'.
class Folder {
public:
    Folder()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/lv_test_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
    }
    ~Folder()
    {
        if (path_.empty()) return;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error)) {
            if (entry.is_directory(error)) chmod(entry.path().c_str(), 0755); // a test may lock one
        }
        chmod(path_.c_str(), 0755);
        std::filesystem::remove_all(path_, error);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

using testfiles::ReadFile;
using testfiles::WriteFile;

// A tmpfs of `size` ("64k") mounted on `path`, made if absent, for a full disk or another file
// system; unmounted at the end. Mounting takes root (the CI runs the tests as root): without it
// `error` says why, for the test to skip.
class Tmpfs {
public:
    Tmpfs(const std::string& path, const std::string& size)
        : path_(path)
    {
        std::error_code code;
        std::filesystem::create_directories(path, code);
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0) {
            mounted_ = true;
        } else {
            error_ = std::string("cannot mount a tmpfs (") + strerror(errno) + "): the test needs root";
        }
    }
    ~Tmpfs()
    {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Writes a file of zeros into it until no byte more fits.
    void Fill() const
    {
        const int file = open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::vector<char> block(4096, 0);
        while (file >= 0 && write(file, block.data(), block.size()) > 0) { }
        if (file >= 0) close(file);
    }

private:
    std::string path_, error_;
    bool mounted_ = false;
};

inline std::vector<std::string> Diagnostics()
{
    std::vector<std::string> texts;
    for (int i = 0; i < AmlStandInDiagnosticCount(); ++i) texts.push_back(AmlStandInDiagnostic(i));
    return texts;
}

struct ProgramResult {
    int exitCode = -1; // -1 when it could not start or did not exit normally
    std::string out, err;
};

// Runs the program with its standard output and error sent to files in `folder`.
inline ProgramResult Run(const std::vector<std::string>& arguments, const Folder& folder)
{
    const std::string outPath = folder / "stdout.txt", errPath = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ProgramResult result;
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

} // namespace test
