// Cuts one stage out of an effect shader file, by the file's tag rules: the first start tag, the
// first end tag after it, and the text between them, the line break after the start tag
// included. A NUL byte ends the searchable text, as the mod reads the file as a C string.
#pragma once

#include <optional>
#include <string>

#include "../test_files.h"

namespace shader_pack {

enum class Stage { Vertex, Fragment };

inline std::optional<std::string> Section(std::string text, Stage stage)
{
    const std::string start = stage == Stage::Vertex ? "VERTEX_START" : "FRAGMENT_START";
    const std::string end = stage == Stage::Vertex ? "VERTEX_END" : "FRAGMENT_END";
    text = text.substr(0, text.find('\0'));
    const size_t startAt = text.find(start);
    if (startAt == std::string::npos) return std::nullopt;
    const size_t endAt = text.find(end, startAt);
    if (endAt == std::string::npos) return std::nullopt;
    const size_t textAt = startAt + start.size();
    return text.substr(textAt, endAt - textAt);
}

using testfiles::ReadText;

} // namespace shader_pack
