// A small harness for ratios measured side by side in one run: each case is timed in alternating
// rounds against its floor, and the best round of each is kept, so load on a shared machine
// moves both alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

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

inline void PrintHeader()
{
    std::printf("%-44s %12s %12s %8s %8s\n", "measure", "case ns", "floor ns", "ratio", "target");
}

inline void PrintRatio(const char* name, const Ratio& r, double target)
{
    std::printf("%-44s %12.2f %12.2f %8.3f %8.2f%s\n", name, r.caseNs, r.floorNs, r.ratio(), target,
        r.ratio() <= target ? "" : "  over target");
}

} // namespace bench
