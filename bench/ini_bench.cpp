// The loader stand-in's INI store stays linear in the number of keys: a file of distinct keys in one
// section is read, written back, and built key by key, at 10,000 and at 100,000 keys. The floor is
// the least a linear reader does: split the lines at '\n' and '=', and keep each name and value in
// a hash map and a deque. Its cost per key grows too from 10,000 to 100,000 keys, as the map and
// the heap outgrow the caches; the store's should grow no more than that (a reader that looks for
// every key among the ones before it grows 10 times). Then what a player waits for: a 100,000-key
// file and a 50 MB file loaded from disk and saved back.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/bench_util.h"
#include "ini_store.h"

namespace {

constexpr int kFewKeys = 10000;
constexpr int kManyKeys = 100000;
constexpr size_t kBigFileBytes = 50u << 20;

volatile size_t sink = 0;

std::string KeyName(int i) { return "Key" + std::to_string(i); }

std::string FileOfKeys(int keys, size_t valueLength)
{
    const std::string value(valueLength, 'v');
    std::string text = "[Settings]\n";
    for (int i = 0; i < keys; ++i) text += KeyName(i) + "=" + value + "\n";
    return text;
}

using BareEntries = std::deque<std::pair<std::string, std::string>>;

void BareAdd(std::unordered_map<std::string, size_t>& index, BareEntries& entries, std::string_view name,
    std::string_view value)
{
    const auto [at, added] = index.try_emplace(std::string(name), entries.size());
    if (added) entries.emplace_back(name, value);
}

size_t BareRead(std::string_view text)
{
    std::unordered_map<std::string, size_t> index;
    BareEntries entries;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            BareAdd(index, entries, line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return entries.size();
}

struct PerKey {
    double read, write, build, bareRead, bareBuild;
};

// Nanoseconds per key, the best of the rounds.
PerKey MeasurePerKey(int keys, int rounds)
{
    const std::string text = FileOfKeys(keys, 8);
    const IniDocument document = ParseIni(text);
    std::vector<std::string> names;
    for (int i = 0; i < keys; ++i) names.push_back(KeyName(i));
    const std::vector<double> ns =
        bench::CompareAll({
                              [&](int) { sink = ParseIni(text).sections.size(); },
                              [&](int) { sink = SerialiseIni(document).size(); },
                              [&](int) {
                                  IniDocument built;
                                  for (const std::string& name : names)
                                      SetIniValue(built, "Settings", name, "value");
                                  sink = built.sections.size();
                              },
                              [&](int) { sink = BareRead(text); },
                              [&](int) {
                                  std::unordered_map<std::string, size_t> index;
                                  BareEntries entries;
                                  for (const std::string& name : names)
                                      BareAdd(index, entries, name, "value");
                                  sink = entries.size();
                              },
                          },
            1, rounds);
    return {ns[0] / keys, ns[1] / keys, ns[2] / keys, ns[3] / keys, ns[4] / keys};
}

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

size_t KeyCount(const IniDocument& document)
{
    size_t keys = 0;
    for (const IniSection& section : document.sections) keys += section.keys.size();
    return keys;
}

// Writes the text as a file, loads it and saves it back, timed.
bench::TableRow LoadAndSave(const char* name, const std::string& folder, const std::string& text)
{
    const std::string path = folder + "/bench.ini";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return {name, {"cannot write", "", ""}};
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);

    IniDocument document;
    std::string error;
    auto start = std::chrono::steady_clock::now();
    const bool loaded = LoadIniFile(path, document, error);
    const double loadMs = Milliseconds(start);
    start = std::chrono::steady_clock::now();
    const bool saved = loaded && SaveIniFile(path, document, error);
    const double saveMs = Milliseconds(start);
    unlink(path.c_str());
    if (!saved) return {name, {error, "", ""}};
    return {name, {std::to_string(KeyCount(document)), bench::Cell(loadMs, 1), bench::Cell(saveMs, 1)}};
}

} // namespace

void RunIniBench()
{
    bench::PrintSection("loader stand-in INI store");
    const PerKey few = MeasurePerKey(kFewKeys, 15);
    const PerKey many = MeasurePerKey(kManyKeys, 5);
    bench::PrintHeader();
    bench::PrintRatio("ParseIni / bare read, 100,000 keys", {many.read, many.bareRead}, 2.0);
    bench::PrintRatio("SetIniValue / bare build, 100,000 keys", {many.build, many.bareBuild}, 2.0);
    const auto growth = [](double at100000, double at10000) { return bench::Cell(at100000 / at10000); };
    bench::PrintTable({"ns per key", "10,000 keys", "100,000 keys", "growth"},
        {{"ParseIni", {bench::Cell(few.read), bench::Cell(many.read), growth(many.read, few.read)}},
            {"bare read",
                {bench::Cell(few.bareRead), bench::Cell(many.bareRead), growth(many.bareRead, few.bareRead)}},
            {"SetIniValue", {bench::Cell(few.build), bench::Cell(many.build), growth(many.build, few.build)}},
            {"bare build",
                {bench::Cell(few.bareBuild), bench::Cell(many.bareBuild),
                    growth(many.bareBuild, few.bareBuild)}},
            {"SerialiseIni",
                {bench::Cell(few.write), bench::Cell(many.write), growth(many.write, few.write)}}});

    char folderPattern[] = "/tmp/lv_bench_ini_XXXXXX";
    const char* folder = mkdtemp(folderPattern);
    if (folder == nullptr) {
        std::printf("skipped the files: no temporary folder\n");
        return;
    }
    const std::string manyKeys = FileOfKeys(kManyKeys, 8);
    // Lines of about 70 bytes, as a hand-edited file with long values might have.
    const std::string big = FileOfKeys(static_cast<int>(kBigFileBytes / 70), 58);
    bench::PrintTable({"file", "keys kept", "load ms", "save ms"},
        {LoadAndSave("100,000 keys", folder, manyKeys),
            LoadAndSave(("50 MB (" + std::to_string(big.size() >> 20) + " MiB)").c_str(), folder, big)});
    rmdir(folder);
}
