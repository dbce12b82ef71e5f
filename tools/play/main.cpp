#include <cstdio>

int main() {
    std::fprintf(stderr, "selvo-play: not available in this build\n");
    return 2;
}
