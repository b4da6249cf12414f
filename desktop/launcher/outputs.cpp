/*
 * Collects a run's files in a hidden staging folder next to the output folder and moves them in
 * only once they are all there. Prepare must succeed before Commit, which looks for the files
 * under the staging path that Prepare set. The destructor clears the staging folder whether or not
 * Commit was reached. The free functions read and write whole files, and SaveSettingsBack joins
 * them to copy saved settings over the user's file. Failures come back as false with a text to
 * show.
 */
#include "outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

} // namespace

OutputFolder::~OutputFolder()
{
    // The error_code overloads keep a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!staging_.empty()) fs::remove_all(staging_, error);
    if (created_ && !committed_) fs::remove(folder_, error); // only if still empty
}

bool OutputFolder::Prepare(const std::string& folder, std::string& error)
{
    folder_ = folder;
    std::error_code code;
    const fs::path path = fs::absolute(folder, code);
    if (fs::exists(path, code) && !fs::is_directory(path, code)) {
        error = "the output folder " + Quoted(folder) + " is a file, not a folder";
        return false;
    }
    // Asked before create_directories, after which the folder would exist either way; the
    // destructor removes only a folder that was made here.
    created_ = !fs::exists(path, code);
    fs::create_directories(path, code);
    if (code) {
        error = "cannot create the output folder " + Quoted(folder) + ": " + code.message();
        return false;
    }
    // Adding an entry to a folder takes both write and search permission.
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write into the output folder " + Quoted(folder) + ": " + strerror(errno);
        return false;
    }
    // Beside the folder, on the same file system, so that moving a file in is a rename.
    std::string pattern =
        (path.parent_path() / ("." + path.filename().string() + ".partial-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so for /home/u/out the pattern becomes
    // /home/u/.out.partial- and six characters.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot write beside the output folder " + Quoted(folder) + " (" +
            Quoted(path.parent_path()) + "): " + strerror(errno);
        return false;
    }
    // Set only once the folder exists, so that after an earlier failure the destructor has no
    // staging folder to remove.
    staging_ = pattern + "/";
    return true;
}

bool OutputFolder::Commit(const std::vector<std::string>& names, std::string& error)
{
    // What would stop a move halfway is found before the first one.
    for (const std::string& name : names) {
        std::error_code code;
        // Also false when the file is missing or cannot be examined.
        if (!fs::is_regular_file(staging_ + name, code)) {
            error = "the run did not write " + name + " (see the messages above)";
            return false;
        }
        // A rename cannot put a file in a folder's place, whereas an existing file of that name is
        // simply replaced.
        if (fs::is_directory(fs::path(folder_) / name, code)) {
            error =
                "cannot replace " + name + " in the output folder " + Quoted(folder_) + ": it is a folder";
            return false;
        }
    }
    // Set before the first move: if a rename below fails, the destructor leaves the output folder
    // alone and clears only what is still staged.
    committed_ = true;
    for (const std::string& name : names) {
        std::error_code code;
        fs::rename(staging_ + name, fs::path(folder_) / name, code);
        if (code) {
            error =
                "cannot move " + name + " into the output folder " + Quoted(folder_) + ": " + code.message();
            return false;
        }
    }
    return true;
}

// Writes over the file in place, so its mode and any links to it stay. `error` gets the bare
// reason, to which the caller adds the path.
bool WriteIntoFile(const std::string& path, const std::string& text, std::string& error)
{
    struct stat status { };
    const bool exists = stat(path.c_str(), &status) == 0;
    // Even for root, whose writes no mode stops: the user made it read-only.
    if (exists && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = "it is read-only";
        return false;
    }
    // Opened without O_TRUNC: the old text is not emptied first, and its tail is cut only after
    // the new text is written.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        error = strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(file, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        written += static_cast<size_t>(count);
    }
    // The cut matters when the new text is shorter: 10 bytes over a file of 25 would leave 15 old
    // ones behind.
    const bool whole = written == text.size() && ftruncate(file, static_cast<off_t>(text.size())) == 0;
    if (!whole) error = strerror(errno);
    // close comes first in the condition so that the descriptor is released after a failed write
    // too.
    return close(file) == 0 && whole;
}

bool SaveSettingsBack(const std::string& settings, const std::string& demo, const std::string& saved,
    bool savedStays, std::string& message)
{
    std::error_code code;
    // Compares the files themselves, not the spellings, so a link to the demo settings counts as
    // the demo. A settings file that does not exist yet is not equivalent and gets created below.
    if (fs::equivalent(settings, demo, code)) {
        message = "the demo settings '" + settings + "' stay as they are: the saved settings are in " + saved;
        return true;
    }
    std::string text, error;
    // The saved file is read whole before the target is opened, so a failed read leaves the user's
    // settings untouched.
    if (!ReadWholeFile(saved, text, error) || !WriteIntoFile(settings, text, error)) {
        message = "cannot write the saved settings into '" + settings + "': " + error +
            (savedStays ? "; they are kept in " + saved : "; they are lost");
        return false;
    }
    message = "the saved settings were copied to '" + settings + "'";
    return true;
}

std::string NamedPath(const std::string& path)
{
    std::error_code code;
    const fs::path full = fs::absolute(path, code).lexically_normal();
    const std::string quoted = "'" + path + "'";
    // Only a relative path gets its full form added: in /home/u, "a/../b.ini" gives 'a/../b.ini'
    // (/home/u/b.ini). The emptiness test must precede path[0].
    return code || path.empty() || path[0] == '/' ? quoted : quoted + " (" + full.string() + ")";
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error)
{
    // Opened without waiting, so that a FIFO is refused rather than waited on; only a regular file
    // has an end to read to.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status { };
    // fstat asks about the opened file, so the type checked below is that of the file being read,
    // even if the path is replaced meanwhile.
    if (file < 0 || fstat(file, &status) != 0) {
        error = strerror(errno);
        if (file >= 0) close(file);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file";
        close(file);
        return false;
    }
    text.clear();
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
    if (count < 0) error = strerror(errno);
    close(file);
    // The loop ends with 0 at the end of the file and -1 on an error, when `text` may hold a part
    // of it.
    return count == 0;
}
