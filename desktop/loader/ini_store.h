// The loader stand-in's INI files: one document per mod id, read and written by our own small
// reader and writer.
//
// Format: "[Section]" lines and "key=value" lines, each ended by "\n", "\r\n" or a lone "\r".
// Names and values are trimmed of spaces and tabs; a value is the whole rest of its line after the
// first '=', of any length, ';' and '#' included. Lines that start with ';' or '#' are comments;
// blank lines and lines without '=' are skipped. Keys before any section belong to section "".
// Sections and keys keep the order in which they were first seen or written; a repeated key keeps
// its first position and its last value. Comments are not kept.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

struct IniKey {
    std::string name;
    std::string value;
};

// Deques, so that adding a section or a key never moves the text of another one: the loader
// hands out pointers to stored values. The indexes (by name, into the deque) keep reading and
// writing linear in the number of entries; SetIniValue and ParseIni keep them up to date.
struct IniSection {
    std::string name;
    std::deque<IniKey> keys;
    std::unordered_map<std::string, size_t> keyIndex;
};

struct IniDocument {
    std::deque<IniSection> sections;
    std::unordered_map<std::string, size_t> sectionIndex;
};

IniDocument ParseIni(std::string_view text);
// Section "" comes first, without a header, so that it reads back as keys before any section.
// A line break inside a name or a value is written as a space: one entry stays one line.
std::string SerialiseIni(const IniDocument& document);

// Null when the section or the key is absent.
const std::string* FindIniValue(const IniDocument& document, std::string_view section, std::string_view key);
// Adds the section and the key at the end when they are new; returns the stored value.
const std::string& SetIniValue(
    IniDocument& document, std::string_view section, std::string_view key, std::string_view value);

// Why an entry would not read back as written from a saved file; null when it would.
const char* IniEntryProblem(std::string_view section, std::string_view key, std::string_view value);

// A missing file is an empty document, not an error. On failure `error` says why.
bool LoadIniFile(const std::string& path, IniDocument& document, std::string& error);
// Writes a temporary file in the same folder and renames it over `path`, so the old file stays
// whole until the new one is complete. On failure the old file is untouched and `error` says why.
bool SaveIniFile(const std::string& path, const IniDocument& document, std::string& error);
