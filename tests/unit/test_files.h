// Small helpers for tests that read and write real files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

} // namespace testfiles
