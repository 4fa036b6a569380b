#pragma once
// The best (shortest) time of each named measurement of a bench run, in seconds: the
// benches print these after Google Benchmark's own table, since on a shared machine the
// best of many turns is the figure that compares.

#include <chrono>
#include <map>
#include <string>

namespace bench {

inline std::map<std::string, double> &best()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

inline void keepBest(const std::string &name, double seconds)
{
    auto &b = best();
    if (!b.count(name) || seconds < b[name])
        b[name] = seconds;
}

// Keeps the time from start until now under name.
inline void record(const std::string &name, std::chrono::steady_clock::time_point start)
{
    keepBest(name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

} // namespace bench
