// The output folder, filled all at once: a run writes into a staging folder beside it and moves
// its files in only when everything was written, so a failed run leaves nothing half-written.
#pragma once

#include <string>
#include <vector>

class OutputFolder {
public:
    OutputFolder() = default;
    ~OutputFolder(); // removes the staging folder with whatever is left in it
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Checks that `folder` is, or can be made, a writable folder and makes the staging folder
    // beside the folder it resolves to (through links), or inside it when beside it lies another
    // file system (the folder is a mount point), so that moving a file in is a rename. The
    // staging folder holds a lock for the life of the run (and of the processes it starts);
    // staging folders that no live run holds, left by a run that was killed, are removed first.
    // False with the reason in `error`.
    bool Prepare(const std::string& folder, std::string& error);
    // Where a file of the run is written before it is moved in; ends with '/'.
    const std::string& staging() const { return staging_; }
    const std::string& folder() const { return folder_; }
    bool created() const { return created_; }
    // Moves the named files of the staging folder into the output folder, replacing files of the
    // same name there; moves none when one of them is missing or a folder is in its place.
    bool Commit(const std::vector<std::string>& names, std::string& error);

private:
    std::string folder_, staging_;
    int lock_ = -1;          // the staging folder's lock file, held open
    bool created_ = false;   // the output folder did not exist before
    bool committed_ = false; // files were moved in
};

// The staging folders' lock file: a run holds it locked while it lives.
inline constexpr const char kStagingLockName[] = ".lock";

// Writes `text` into the file at `path` whole or not at all, creating it if absent: the text goes
// into a temporary file beside the file the path names through its links, with that file's owner
// and mode, is synced, and renamed over it, so that a full disk or a crash leaves the old file as
// it was. A file that no one may write is refused. False with the reason alone in `error` (no
// path); the file is then as it was.
bool WriteIntoFile(const std::string& path, const std::string& text, std::string& error);

// "Save Config"'s settings, the file `saved`, into the user's settings file `settings` with
// WriteIntoFile; the demo settings `demo` are never written, nor a file that no longer holds
// `readAtStart`, the text read from it before the run (the user has edited it since).
// `savedStays` tells whether `saved` outlives the run, so that the user can still take them from
// there. The line to tell the user goes into `message`; false when the settings were not written.
bool SaveSettingsBack(const std::string& settings, const std::string& demo, const std::string& saved,
    const std::string& readAtStart, bool savedStays, std::string& message);

// A path for a message: quoted as given, and with the full path it stands for when it is relative
// ("'my.ini' (/home/me/my.ini)"), so that a message says where it looked.
std::string NamedPath(const std::string& path);

// The whole of a regular file; false with the reason alone in `error` (no path) when it cannot be
// read or is something else (a folder, a FIFO, a device).
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error);
