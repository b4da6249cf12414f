// Fuzzes the loader stand-in's INI reader and writer, two ways over each input:
// - as a file: parse, serialise, parse again. Every entry that IniEntryProblem accepts reads back
//   with its value; when it accepts them all, the entries read back exactly, in the same order.
// - as entries: NUL-separated section, key and value triples. Those that IniEntryProblem accepts
//   are set into a document, whose saved text must read back as exactly those entries.
#include <cstdint>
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

void CheckFile(std::string_view text)
{
    const IniDocument first = ParseIni(text);
    const IniDocument second = ParseIni(SerialiseIni(first));
    bool allAccepted = true;
    for (const auto& [section, key, value] : EntriesOf(first)) {
        if (!Accepted(section, key, value)) {
            allAccepted = false;
            continue;
        }
        const std::string* read = FindIniValue(second, section, key);
        FUZZ_CHECK(read != nullptr && *read == value);
    }
    if (allAccepted) FUZZ_CHECK(EntriesOf(second) == EntriesOf(first));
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
