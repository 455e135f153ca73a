#pragma once

// What every bench driver reports: figure lines for scripts/bench, in its one
// format "figure NAME VALUE UNIT LIMIT" on standard output (LIMIT "<=N", "<N",
// "=N", a figure's name as "@name" in place of N, or "-" for a figure shown
// but not judged), and the medians they are made of. Plain C++, for the
// drivers that do without Qt as well.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

inline void figure(const char *name, double value, const char *unit, const char *limit,
                   int decimals = 1) {
    std::printf("figure %s %.*f %s %s\n", name, decimals, value, unit, limit);
    std::fflush(stdout);
}

// The middle value (the mean of the middle two of an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Says on standard error why the driver `tool` stops; its exit status.
inline int fail(const char *tool, const char *why) {
    std::fprintf(stderr, "%s: %s\n", tool, why);
    return 1;
}

} // namespace bench
