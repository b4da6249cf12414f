// A small harness for ratios measured side by side in one run: each case is timed in alternating
// rounds against its floor, and the best round of each is kept, so load on a shared machine
// moves both alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Nanoseconds per call of `body`, the best of `rounds` rounds of `calls` calls each.
inline double TimePerCall(const std::function<void(int)>& body, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    body(calls);
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count() / calls;
}

struct Ratio {
    double caseNs;
    double floorNs;
    double ratio() const { return caseNs / floorNs; }
};

inline Ratio Compare(const std::function<void(int)>& subject, const std::function<void(int)>& floor,
    int calls, int rounds = 15)
{
    Ratio best{1e300, 1e300};
    for (int r = 0; r < rounds; ++r) {
        best.caseNs = std::min(best.caseNs, TimePerCall(subject, calls));
        best.floorNs = std::min(best.floorNs, TimePerCall(floor, calls));
    }
    return best;
}

// Nanoseconds per call of each body, the best of `rounds` rounds in which every body runs once in
// turn: for measures that are compared with each other rather than with one floor.
inline std::vector<double> CompareAll(
    const std::vector<std::function<void(int)>>& bodies, int calls, int rounds = 15)
{
    std::vector<double> best(bodies.size(), 1e300);
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < bodies.size(); ++i) best[i] = std::min(best[i], TimePerCall(bodies[i], calls));
    }
    return best;
}

// A titled block of the output.
inline void PrintSection(const char* title) { std::printf("\n== %s\n", title); }

inline void PrintHeader()
{
    std::printf("%-44s %12s %12s %8s %8s\n", "measure", "case ns", "floor ns", "ratio", "target");
}

inline void PrintRatio(const char* name, const Ratio& r, double target)
{
    std::printf("%-44s %12.2f %12.2f %8.3f %8.2f%s\n", name, r.caseNs, r.floorNs, r.ratio(), target,
        r.ratio() <= target ? "" : "  over target");
}

// A plain table: the first column holds the row names, every other cell is right-aligned text.
struct TableRow {
    std::string name;
    std::vector<std::string> cells;
};

inline void PrintTable(const std::vector<std::string>& columns, const std::vector<TableRow>& rows)
{
    std::vector<int> widths;
    for (size_t c = 1; c < columns.size(); ++c) widths.push_back(std::max<int>(12, columns[c].size()));
    std::printf("%-44s", columns.empty() ? "" : columns[0].c_str());
    for (size_t c = 1; c < columns.size(); ++c) std::printf(" %*s", widths[c - 1], columns[c].c_str());
    std::printf("\n");
    for (const TableRow& row : rows) {
        std::printf("%-44s", row.name.c_str());
        for (size_t c = 0; c < row.cells.size(); ++c)
            std::printf(" %*s", c < widths.size() ? widths[c] : 12, row.cells[c].c_str());
        std::printf("\n");
    }
}

inline std::string Cell(double value, int decimals = 2)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace bench
