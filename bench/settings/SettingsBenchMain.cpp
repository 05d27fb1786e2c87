// Settings decode and runtime-state write vs libplist; run build/bench/settings/settings_bench
#include "benchkit/RatioMain.hpp"

int main(int argc, char** argv) {
    return veltrane::bench::runWithRatios(
        argc, argv, {{"decode", "libplist_parse"}, {"runtime_rmw", "libplist_rmw"}});
}
