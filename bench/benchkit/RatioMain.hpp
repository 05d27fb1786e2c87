#pragma once

#include <initializer_list>
#include <string_view>

namespace veltrane::bench {

// Two benchmarks by name: ours, and the peer it is measured against.
struct Ratio {
    std::string_view ours;
    std::string_view peer;
};

// Runs the benchmarks the command line selects, prints the usual table, then one line
// "ratio ours/peer: X" (real time) for each pair whose two sides both ran.
int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios);

} // namespace veltrane::bench
