// Fuzzes the loader stand-in's INI reader and writer, two ways over each input:
// - as a file: parse, serialise, parse again. Every entry that IniEntryProblem accepts reads back
//   with its value; when it accepts them all, the entries read back exactly, in the same order, and
//   the text written again is the same. Every remark line of the file is a line of what is written.
// - as entries: NUL-separated section, key and value triples. Those that IniEntryProblem accepts
//   are set into a document, whose saved text must read back as exactly those entries.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "fuzz_check.h"
#include "ini_store.h"

namespace {

using Entry = std::tuple<std::string, std::string, std::string>;

// The entries in the order a saved file holds them: section "" first, then the others in order.
std::vector<Entry> EntriesOf(const IniDocument& document)
{
    std::vector<Entry> entries;
    for (const bool unnamed : {true, false}) {
        for (const IniSection& section : document.sections) {
            if (section.name.empty() != unnamed) continue;
            for (const IniKey& key : section.keys) entries.emplace_back(section.name, key.name, key.value);
        }
    }
    return entries;
}

bool Accepted(std::string_view section, std::string_view key, std::string_view value)
{
    return IniEntryProblem(section, key, value) == nullptr;
}

// The lines of a text, ended by "\n", "\r\n" or a lone "\r", after a byte-order mark.
std::vector<std::string_view> LinesOf(std::string_view text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(text.size(), end + (text.substr(end, 2) == "\r\n" ? 2 : 1)));
    }
    return lines;
}

bool IsRemark(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && (line[first] == ';' || line[first] == '#');
}

void CheckRemarksKept(std::string_view text, std::string_view written)
{
    std::map<std::string_view, int> missing;
    for (const std::string_view line : LinesOf(text)) {
        if (IsRemark(line)) ++missing[line];
    }
    for (const std::string_view line : LinesOf(written)) {
        if (const auto at = missing.find(line); at != missing.end()) --at->second;
    }
    for (const auto& [line, count] : missing) FUZZ_CHECK(count <= 0);
}

void CheckFile(std::string_view text)
{
    const IniDocument first = ParseIni(text);
    const std::string written = SerialiseIni(first);
    const IniDocument second = ParseIni(written);
    CheckRemarksKept(text, written);
    bool allAccepted = true;
    for (const auto& [section, key, value] : EntriesOf(first)) {
        if (!Accepted(section, key, value)) {
            allAccepted = false;
            continue;
        }
        const std::string* read = FindIniValue(second, section, key);
        FUZZ_CHECK(read != nullptr && *read == value);
    }
    if (!allAccepted) return;
    FUZZ_CHECK(EntriesOf(second) == EntriesOf(first));
    FUZZ_CHECK(SerialiseIni(second) == written);
}

void CheckEntries(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\0', start);
        if (end == std::string_view::npos) end = text.size();
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    IniDocument document;
    for (size_t i = 0; i + 3 <= fields.size(); i += 3) {
        const std::string_view section = fields[i], key = fields[i + 1], value = fields[i + 2];
        if (!Accepted(section, key, value)) continue;
        FUZZ_CHECK(SetIniValue(document, section, key, value) == value);
        const std::string* read = FindIniValue(document, section, key);
        FUZZ_CHECK(read != nullptr && *read == value);
    }
    FUZZ_CHECK(EntriesOf(ParseIni(SerialiseIni(document))) == EntriesOf(document));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckFile(text);
    CheckEntries(text);
    return 0;
}
