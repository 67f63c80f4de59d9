#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Median and 99th percentile of the latency benchmarks, in the unit of the
// values given.
namespace bench {

inline double micros(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
};

inline Percentiles percentiles(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
    };
    return {at(0.50), at(0.99)};
}

} // namespace bench
