// The loader stand-in's INI files: one document per mod id, read and written by our own small
// reader and writer.
//
// Format: "[Section]" lines and "key=value" lines, each ended by "\n", "\r\n" or a lone "\r".
// Names and values are trimmed of spaces and tabs; a value is the whole rest of its line after the
// first '=', of any length, ';' and '#' included. A header is '[', the name, ']' and nothing after
// but blanks or a remark: the name ends at the first ']' that is followed so. Lines that start with
// ';' or '#' are remarks. Keys before any section belong to section "".
// Every other line (blank, without '=', with an empty key, a header that is not whole) is kept as
// it is. A header that is not whole opens no section: the key lines after it, up to the next
// header, are kept as lines too, so that they overwrite no other section's keys.
// Sections and keys keep the order in which they were first seen or written; a repeated key keeps
// its first position and its last value, a repeated header's remark stays as a remark line. Remarks and kept
// lines are written back before the section or key that followed them in the file; those after the last entry
// stay at the end.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

struct IniKey {
    std::string name;
    std::string value;
    std::string linesBefore; // kept lines read before it, each ended by '\n'
};

// Deques, so that adding a section or a key never moves the text of another one: the loader
// hands out pointers to stored values. The indexes (by name, into the deque) keep reading and
// writing linear in the number of entries; SetIniValue and ParseIni keep them up to date.
struct IniSection {
    std::string name;
    std::string remark;      // what followed the header's ']' (blanks and a remark), as read
    std::string linesBefore; // kept lines read before its header, each ended by '\n'
    std::deque<IniKey> keys;
    std::unordered_map<std::string, size_t> keyIndex;
};

struct IniDocument {
    std::deque<IniSection> sections;
    std::unordered_map<std::string, size_t> sectionIndex;
    std::string linesAfter; // kept lines read after the last entry, each ended by '\n'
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
// Writes a temporary file in the same folder (".<file>.tmp-XXXXXX") and renames it over `path`, so
// the old file stays whole until the new one is complete. Saves of one file, from any process,
// take turns on the lock file ".<file>.lock" beside it, which stays; each first removes the
// temporary files that killed saves left. On failure the old file is untouched and `error` says why.
bool SaveIniFile(const std::string& path, const IniDocument& document, std::string& error);
