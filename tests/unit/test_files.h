// Small helpers for tests that read and write real files.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// A fresh folder under the system's temporary folder, with a trailing slash.
inline std::string MakeTempFolder()
{
    char pattern[] = "/tmp/lumenvista-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? std::string(made) + "/" : std::string();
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
