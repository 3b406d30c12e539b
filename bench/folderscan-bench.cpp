// Drives the real main window (offscreen) through its buttons and prints
// one line of measurements.

#include <cstdio>

int main()
{
    std::fprintf(stderr, "folderscan-bench: not built yet\n");
    return 2;
}
