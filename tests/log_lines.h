// The log lines a test expects, made from the mod's own table of them.
#pragma once

#include <cstdio>
#include <string>

#include "modframe/log_texts.h"

namespace testlog {

// The whole line as the mod writes it, prefix and newline included.
template <typename... Args> std::string Line(const logtext::LogLine& line, Args... args)
{
    char text[2048];
    snprintf(text, sizeof text, line.format, args..., 0);
    return std::string(line.prefix) + text + "\n";
}

// What the line starts with, whatever its arguments: the prefix and the format up to its first
// conversion.
inline std::string Start(const logtext::LogLine& line)
{
    const std::string format = line.format;
    return line.prefix + format.substr(0, format.find('%'));
}

// The title lines every log begins with.
inline std::string Title()
{
    return Line(logtext::Title, "Lumenvista", LV_VERSION) + Line(logtext::Author, "morvek");
}

} // namespace testlog
