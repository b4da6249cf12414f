#include "ini_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kSpace = " \t";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// A save's temporary file is '.', the file's name, ".tmp-" and what mkstemp puts in place of the
// X's: a hidden name that no one gives a file of their own, so that a sweep of left-over ones
// removes nothing else. The lock file beside it is '.', the name and ".lock".
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::string_view kTemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTemporaryLetterCount = 6;

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool IsTrimmed(std::string_view text) { return Trim(text).size() == text.size(); }

// A whole header, from a trimmed line that starts with '['. Linear: each search for what follows a
// ']' stops at the next non-blank character.
bool ReadHeader(std::string_view line, std::string_view& name, std::string_view& remark)
{
    for (size_t close = line.find(']'); close != std::string_view::npos; close = line.find(']', close + 1)) {
        const std::string_view rest = line.substr(close + 1);
        const size_t next = rest.find_first_not_of(kSpace);
        if (next == std::string_view::npos || rest[next] == ';' || rest[next] == '#') {
            name = Trim(line.substr(1, close - 1));
            remark = rest;
            return !name.empty();
        }
    }
    return false;
}

// A key line, from a trimmed line that is no remark and no header.
bool ReadKeyLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return !key.empty();
}

// Kept lines hold no whole header, so one of theirs that starts with '[' is a header the reader
// could not read, after which it keeps key lines as lines.
bool HoldsABrokenHeader(std::string_view lines)
{
    for (size_t start = 0; start < lines.size();) {
        const size_t first = lines.find_first_not_of(kSpace, start);
        if (first != std::string_view::npos && lines[first] == '[') return true;
        const size_t end = lines.find('\n', start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

std::pair<IniSection*, bool> SectionNamed(IniDocument& document, std::string_view name)
{
    const auto [at, added] = document.sectionIndex.try_emplace(std::string(name), document.sections.size());
    if (added) document.sections.push_back({std::string(name), {}, {}, {}, {}});
    return {&document.sections[at->second], added};
}

std::pair<IniKey*, bool> SetValue(IniSection& section, std::string_view key, std::string_view value)
{
    const auto [at, added] = section.keyIndex.try_emplace(std::string(key), section.keys.size());
    if (added) section.keys.push_back({std::string(key), {}, {}});
    IniKey& entry = section.keys[at->second];
    entry.value = value;
    return {&entry, added};
}

void AppendOneLine(std::string& out, std::string_view text)
{
    for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
}

void AppendHeader(std::string& out, const IniSection& section, std::string_view remark)
{
    out += '[';
    AppendOneLine(out, section.name);
    out += ']';
    AppendOneLine(out, remark);
    out += '\n';
}

void AppendSection(std::string& out, const IniSection& section)
{
    if (!section.name.empty()) {
        // A section that came with no lines of its own is set apart by a blank line.
        if (section.linesBefore.empty() && !out.empty()) out += '\n';
        out += section.linesBefore;
        AppendHeader(out, section, section.remark);
    }
    for (const IniKey& entry : section.keys) {
        out += entry.linesBefore;
        // The key lines after a broken header belong to no section; this key came after the
        // section's header repeated (the file had it so), and is written after it again.
        if (HoldsABrokenHeader(entry.linesBefore)) AppendHeader(out, section, {});
        AppendOneLine(out, entry.name);
        out += '=';
        AppendOneLine(out, entry.value);
        out += '\n';
    }
}

std::string Reason(const char* what, const std::string& path, int error)
{
    return std::string(what) + " " + path + ": " + strerror(error);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool IsTemporaryOf(std::string_view name, std::string_view file)
{
    const size_t prefix = 1 + file.size() + kTemporaryInfix.size();
    if (name.size() != prefix + kTemporaryLetterCount || name.front() != '.' ||
        name.substr(1, file.size()) != file ||
        name.substr(1 + file.size(), kTemporaryInfix.size()) != kTemporaryInfix)
        return false;
    return name.find_first_not_of(kTemporaryLetters, prefix) == std::string_view::npos;
}

struct SplitPath {
    std::string folder; // ends with '/'
    std::string file;
};

SplitPath Split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"./", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A save that was interrupted (the process killed) leaves its temporary file. Called with the
// save lock held: no other save is writing one.
void RemoveLeftOverTemporaries(const SplitPath& path)
{
    DIR* directory = opendir(path.folder.c_str());
    if (directory == nullptr) return;
    const int at = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        if (!IsTemporaryOf(entry->d_name, path.file)) continue;
        struct stat info { };
        if (fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            unlinkat(at, entry->d_name, 0);
    }
    closedir(directory);
}

// Sweep, write and rename of one file's save, held by one save at a time, in any process.
class SaveLock {
public:
    explicit SaveLock(const SplitPath& path)
    {
        const std::string name = path.folder + "." + path.file + ".lock";
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error_ = Reason("cannot open the lock file", name, errno);
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = Reason("cannot lock", name, errno);
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~SaveLock()
    {
        if (fd_ >= 0) close(fd_); // which unlocks it
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Empty when the lock is held.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace

IniDocument ParseIni(std::string_view text)
{
    IniDocument document;
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());

    IniSection* current = nullptr;
    bool inBrokenSection = false; // after a header that is not whole, up to the next whole one
    std::string kept;             // kept lines since the last new section or key
    while (!text.empty()) {
        // A lone '\r' ends a line too, so no name or value read holds a line break, which the
        // writer could only turn into a space (and so into another entry's name).
        size_t end = 0;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == text.size() ? end : end + (text.substr(end, 2) == "\r\n" ? 2 : 1));

        const std::string_view line = Trim(raw);
        const bool isRemark = !line.empty() && (line.front() == ';' || line.front() == '#');
        std::string_view name, value;
        if (!line.empty() && line.front() == '[') {
            std::string_view remark;
            inBrokenSection = !ReadHeader(line, name, remark);
            if (!inBrokenSection) {
                const auto [section, added] = SectionNamed(document, name);
                if (added) {
                    section->remark = remark;
                    section->linesBefore = std::move(kept);
                    kept.clear();
                } else if (!remark.empty()) {
                    kept.append(Trim(remark)).append("\n");
                }
                current = section;
                continue;
            }
        } else if (!isRemark && !inBrokenSection && ReadKeyLine(line, name, value)) {
            if (current == nullptr) current = SectionNamed(document, "").first;
            const auto [key, added] = SetValue(*current, name, value);
            if (added) {
                key->linesBefore = std::move(kept);
                kept.clear();
            }
            continue;
        }
        kept.append(raw).append("\n");
    }
    document.linesAfter = std::move(kept);
    return document;
}

std::string SerialiseIni(const IniDocument& document)
{
    std::string out;
    for (const IniSection& section : document.sections) {
        if (section.name.empty()) AppendSection(out, section);
    }
    for (const IniSection& section : document.sections) {
        if (!section.name.empty()) AppendSection(out, section);
    }
    out += document.linesAfter;
    // The reader drops one byte-order mark from the start: a first line that begins with one keeps
    // it behind another.
    if (std::string_view(out).substr(0, kUtf8Mark.size()) == kUtf8Mark) out.insert(0, kUtf8Mark);
    return out;
}

const std::string* FindIniValue(const IniDocument& document, std::string_view section, std::string_view key)
{
    const auto s = document.sectionIndex.find(std::string(section));
    if (s == document.sectionIndex.end()) return nullptr;
    const IniSection& found = document.sections[s->second];
    const auto k = found.keyIndex.find(std::string(key));
    return k == found.keyIndex.end() ? nullptr : &found.keys[k->second].value;
}

const std::string& SetIniValue(
    IniDocument& document, std::string_view section, std::string_view key, std::string_view value)
{
    return SetValue(*SectionNamed(document, section).first, key, value).first->value;
}

const char* IniEntryProblem(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return "holds a line break";
    if (!IsTrimmed(section) || !IsTrimmed(key) || !IsTrimmed(value)) {
        return "starts or ends with a space or tab";
    }
    if (key.empty()) return "has an empty key";
    if (key.find('=') != std::string_view::npos) return "has '=' in the key";
    if (key.front() == ';' || key.front() == '#' || key.front() == '[') {
        return "has a key that starts with ';', '#' or '['";
    }
    if (!section.empty()) {
        const std::string header = "[" + std::string(section) + "]";
        std::string_view name, remark;
        if (!ReadHeader(header, name, remark) || name != section) {
            return "has a section name that does not read back as a header";
        }
    }
    return nullptr;
}

bool LoadIniFile(const std::string& path, IniDocument& document, std::string& error)
{
    document = {};
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOENT) return true;
        error = Reason("cannot open", path, errno);
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    const bool failed = ferror(file) != 0;
    const int readError = errno;
    fclose(file);
    if (failed) {
        error = Reason("cannot read", path, readError);
        return false;
    }
    document = ParseIni(text);
    return true;
}

bool SaveIniFile(const std::string& path, const IniDocument& document, std::string& error)
{
    const SplitPath split = Split(path);
    const SaveLock lock(split);
    if (!lock.error().empty()) {
        error = lock.error();
        return false;
    }
    RemoveLeftOverTemporaries(split);
    // Same folder as the file, so the rename replaces it in one step and never crosses devices.
    std::string temporary = split.folder + "." + split.file + std::string(kTemporaryInfix) +
        std::string(kTemporaryLetterCount, 'X');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason("cannot create a temporary file for", path, errno);
        return false;
    }
    // mkstemp makes the file private; keep the mode the user's file had.
    struct stat old { };
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    // Written and synced before the rename: a crash leaves the old file or the whole new one.
    bool saved = false;
    if (!WriteAll(fd, SerialiseIni(document)) || fsync(fd) != 0) {
        error = Reason("cannot write", temporary, errno);
    } else if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = Reason("cannot replace", path, errno);
    } else {
        saved = true;
    }
    close(fd);
    if (!saved) unlink(temporary.c_str());
    return saved;
}
