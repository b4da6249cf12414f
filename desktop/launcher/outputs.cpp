#include "outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

} // namespace

OutputFolder::~OutputFolder()
{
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
    // Beside the folder, on the same file system, so that moving a file in is a rename.
    std::string pattern =
        (path.parent_path() / ("." + path.filename().string() + ".partial-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot write beside the output folder " + Quoted(folder) + " (" +
            Quoted(path.parent_path()) + "): " + strerror(errno);
        return false;
    }
    staging_ = pattern + "/";
    return true;
}

bool OutputFolder::Commit(const std::vector<std::string>& names, std::string& error)
{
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

bool ReplaceFile(const std::string& from, const std::string& to, std::string& error)
{
    const std::string temporary = to + ".new";
    std::error_code code;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, code);
    if (!code) fs::rename(temporary, to, code);
    if (code) {
        error = "cannot write " + Quoted(to) + ": " + code.message();
        fs::remove(temporary, code);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error)
{
    std::error_code code;
    if (fs::is_directory(path, code)) {
        error = "it is a folder";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = strerror(errno);
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}
