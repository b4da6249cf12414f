// The tests' one home of file helpers: a temporary folder, whole-file reads and writes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace testfiles {

// The folders a test process made, removed when it ends (not when a child forked from it does).
struct TempFolders {
    std::vector<std::string> paths;
    pid_t owner = getpid();
    ~TempFolders()
    {
        std::error_code ignored;
        if (getpid() != owner) return;
        for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
    }
};

// A fresh folder under the system's temporary folder, with a trailing slash.
inline std::string MakeTempFolder()
{
    static TempFolders made;
    char pattern[] = "/tmp/lumenvista-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return std::string();
    made.paths.emplace_back(pattern);
    return std::string(pattern) + "/";
}

// The whole file, or nothing when it cannot be read.
inline std::optional<std::string> ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) { return ReadText(path).value_or(std::string()); }

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

} // namespace testfiles
