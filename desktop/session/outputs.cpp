/*
 * Gathers a run's files in a hidden staging folder and renames them into the output folder
 * together, and copies saved settings back over the user's file. Prepare must succeed before
 * staging() is used or Commit is called; the destructor then clears whatever was not moved. A
 * flock on a file in the staging folder marks the run as alive, and the next Prepare for the same
 * output folder removes those whose lock is free. The settings functions share one pattern: read
 * whole, compare, then replace through a temporary file and a rename.
 */
#include "outputs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char kStagingInfix[] = ".partial-";
constexpr size_t kStagingLetters = 6; // what mkdtemp puts in place of the X's

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// For the folder "out" the prefix is ".out.partial-", 13 characters, so only names of 19 match.
// The exact length spares a user's own folder such as ".out.partial-old".
bool IsStagingOf(const std::string& name, const std::string& folderName)
{
    const std::string prefix = "." + folderName + kStagingInfix;
    return name.size() == prefix.size() + kStagingLetters && name.compare(0, prefix.size(), prefix) == 0;
}

// A run that was killed leaves its staging folder, unlocked once the run and what it started are
// gone. One without a lock file is not a run's (or one still being made), and is left alone.
void RemoveDeadStagingFolders(const fs::path& parent, const std::string& folderName)
{
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(parent, code)) {
        const std::string name = entry.path().filename().string();
        // is_directory follows links, so links are ruled out first: the sweep must not act on a
        // folder elsewhere.
        if (!IsStagingOf(name, folderName) || entry.is_symlink(code) || !entry.is_directory(code)) continue;
        // O_NOFOLLOW refuses a lock file that is a link, and O_NONBLOCK keeps the open from
        // waiting on a FIFO of that name.
        const int lock =
            open((entry.path() / kStagingLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (lock < 0) continue;
        // LOCK_NB makes the attempt fail at once when a live run holds the lock. The lock is kept
        // during the removal and freed by the close.
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) fs::remove_all(entry.path(), code);
        close(lock);
    }
}

// Locked before it takes its name, so that no sweep ever finds it unlocked while the run lives.
int LockStaging(const std::string& staging)
{
    // `staging` ends with '/', so this names a file inside the folder.
    const std::string fresh = staging + kStagingLockName + "-new";
    const int lock = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock < 0) return -1;
    // A flock belongs to the open file, not to its name, so it survives the rename. The caller
    // must keep the descriptor open, since closing it frees the lock.
    if (flock(lock, LOCK_EX) != 0 || rename(fresh.c_str(), (staging + kStagingLockName).c_str()) != 0) {
        close(lock);
        return -1;
    }
    return lock;
}

// Everything written to the file descriptor, then synced.
bool WriteAllAndSync(int file, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(file, text.data() + written, text.size() - written);
        // Interrupted by a signal before anything was written: try again. A short write simply
        // goes round the loop with the rest.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) {
            // write does not set errno when it returns 0, and the caller builds its message from
            // errno.
            errno = ENOSPC;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return fsync(file) == 0;
}

} // namespace

OutputFolder::~OutputFolder()
{
    std::error_code error;
    // Removed while the lock is still held, so another run's sweep does not delete the same folder
    // at the same time.
    if (!staging_.empty()) fs::remove_all(staging_, error);
    if (lock_ >= 0) close(lock_);
    if (created_ && !committed_) fs::remove(folder_, error); // only if still empty
}

bool OutputFolder::Prepare(const std::string& folder, std::string& error)
{
    // Kept as given, for messages and for Commit. A relative path is resolved again there and in
    // the destructor, so the working directory must not change in between.
    folder_ = folder;
    std::error_code code;
    fs::path path = fs::absolute(folder, code);
    if (fs::exists(path, code) && !fs::is_directory(path, code)) {
        error = "the output folder " + Quoted(folder) + " is a file, not a folder";
        return false;
    }
    // Must be noted before create_directories, after which the folder exists either way.
    created_ = !fs::exists(path, code);
    fs::create_directories(path, code);
    if (code) {
        error = "cannot create the output folder " + Quoted(folder) + ": " + code.message();
        return false;
    }
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write into the output folder " + Quoted(folder) + ": " + strerror(errno);
        return false;
    }
    // The folder a link names: beside the link may lie another file system.
    path = fs::canonical(path, code);
    struct stat inside {
    }, beside{};
    if (code || stat(path.c_str(), &inside) != 0 || stat(path.parent_path().c_str(), &beside) != 0) {
        error = "cannot find the output folder " + Quoted(folder) + ": " +
            (code ? code.message() : std::string(strerror(errno)));
        return false;
    }
    // rename cannot cross file systems. Normally the staging folder lies beside the output folder;
    // when the device numbers differ the output folder is a mount point, and it goes inside.
    const fs::path parent = inside.st_dev == beside.st_dev ? path.parent_path() : path;
    const std::string name = path.filename().string();
    RemoveDeadStagingFolders(parent, name);
    // mkdtemp overwrites the X's in this string, so afterwards it holds the real name.
    std::string pattern =
        (parent / ("." + name + kStagingInfix + std::string(kStagingLetters, 'X'))).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot write beside the output folder " + Quoted(folder) + " (" + Quoted(parent) +
            "): " + strerror(errno);
        return false;
    }
    // Set before locking, so that the destructor also removes the folder when the lock fails.
    staging_ = pattern + "/";
    lock_ = LockStaging(staging_);
    if (lock_ < 0) {
        error = "cannot lock the staging folder " + Quoted(pattern) + ": " + strerror(errno);
        return false;
    }
    return true;
}

bool OutputFolder::Commit(const std::vector<std::string>& names, std::string& error)
{
    // What would stop a move halfway is found before the first one.
    for (const std::string& name : names) {
        std::error_code code;
        if (!fs::is_regular_file(staging_ + name, code)) {
            error = "the run did not write " + name + " (see the messages above)";
            return false;
        }
        if (fs::is_directory(fs::path(folder_) / name, code)) {
            error =
                "cannot replace " + name + " in the output folder " + Quoted(folder_) + ": it is a folder";
            return false;
        }
    }
    // Set before the first move: from here on the destructor leaves the output folder in place.
    committed_ = true;
    for (const std::string& name : names) {
        std::error_code code;
        // Each rename replaces one file in a single step. When one fails, the names before it have
        // already been moved.
        fs::rename(staging_ + name, fs::path(folder_) / name, code);
        if (code) {
            error =
                "cannot move " + name + " into the output folder " + Quoted(folder_) + ": " + code.message();
            return false;
        }
    }
    return true;
}

bool WriteIntoFile(const std::string& path, const std::string& text, std::string& error)
{
    struct stat status { };
    const bool exists = stat(path.c_str(), &status) == 0;
    // Even for root, whose writes no mode stops: the user made it read-only.
    if (exists && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = "it is read-only";
        return false;
    }
    std::error_code code;
    // Resolving links first means the file a link names is replaced and the link itself stays.
    const fs::path target = exists ? fs::canonical(path, code) : fs::absolute(path, code);
    if (code) {
        error = code.message();
        return false;
    }
    // Beside the file itself, so that the rename replaces it in one step.
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    const int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) {
        error = std::string("cannot create a file beside it: ") + strerror(errno);
        return false;
    }
    bool whole = false;
    // The owner is set before the mode because chown can clear the set-user-ID and set-group-ID
    // bits. The mask 07777 drops the file type from st_mode; a new file gets 0644, as mkostemp
    // makes it 0600.
    if (exists && fchown(file, status.st_uid, status.st_gid) != 0) {
        error = std::string("cannot give the new text its owner: ") + strerror(errno);
    } else if (fchmod(file, exists ? (status.st_mode & 07777) : 0644) != 0 || !WriteAllAndSync(file, text)) {
        error = strerror(errno);
    } else if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = strerror(errno);
    } else {
        whole = true;
    }
    close(file);
    // After a successful rename the temporary name is gone; on any failure it must be removed
    // here.
    if (!whole) unlink(temporary.c_str());
    return whole;
}

bool SaveSettingsBack(const std::string& settings, const std::string& demo, const std::string& saved,
    const std::string& readAtStart, bool savedStays, std::string& message)
{
    std::error_code code;
    // Compares the files themselves, not the spelling, so a link to the demo settings is
    // recognised too. An error counts as "not the same" and the save goes on.
    if (fs::equivalent(settings, demo, code)) {
        message = "the demo settings '" + settings + "' stay as they are: the saved settings are in " + saved;
        return true;
    }
    const std::string kept = savedStays ? "; they are kept in " + saved : "; they are lost";
    std::string now, text, error;
    // Only a file that can be read and differs stops the save. One deleted during the run cannot
    // be read, so WriteIntoFile creates it anew.
    if (ReadWholeFile(settings, now, error) && now != readAtStart) {
        message =
            "'" + settings + "' was changed during the run: it stays as it is, with those changes" + kept;
        return false;
    }
    if (!ReadWholeFile(saved, text, error) || !WriteIntoFile(settings, text, error)) {
        message = "cannot write the saved settings into '" + settings + "': " + error + kept + ", and '" +
            settings + "' is as it was";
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
    // Only a relative path gains the full one in brackets; an absolute or empty path, or one that
    // could not be resolved, is just quoted.
    return code || path.empty() || path[0] == '/' ? quoted : quoted + " (" + full.string() + ")";
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error)
{
    // Opened without waiting, so that a FIFO is refused rather than waited on; only a regular file
    // has an end to read to.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status { };
    // fstat looks at the opened file, so the type checked below is that of the very file read,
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
    // Cleared only after the checks, so a refused file leaves `text` alone; a read error midway
    // leaves the part read so far.
    text.clear();
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
    if (count < 0) error = strerror(errno);
    close(file);
    return count == 0;
}
