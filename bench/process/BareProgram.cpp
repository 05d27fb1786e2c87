// What starting any C++ program costs: one line printed, nothing else. The peer of
// `Veltrane --help` in scripts/bench-process.
#include <iostream>

int main() {
    std::cout << "Usage: bare" << '\n';
}
