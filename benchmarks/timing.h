// Timing helpers shared by the benchmark programs: one run in milliseconds,
// the median or the best of several.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// Milliseconds one call of `work` takes.
inline double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The middle value; for an even count, the mean of the two middle values.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of `runs` timed calls of `work`; `prepare`, when given, runs
// untimed before each.
inline double MedianMilliseconds(int runs, const std::function<void()>& work,
                                 const std::function<void()>& prepare = {}) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (prepare) prepare();
        times.push_back(Milliseconds(work));
    }
    return Median(std::move(times));
}

// The fastest of `runs` timed calls of `work`.
inline double BestMilliseconds(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) best = std::min(best, Milliseconds(work));
    return best;
}

}  // namespace bench
