/*
 * Looks the fuzz entry up once, at the first input, and passes every input to it; an unknown name
 * ends the process instead of fuzzing nothing.
 */
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/entries/FuzzEntries.h"

// One libFuzzer target: the entry named by SELVO_FUZZ_TARGET.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzentry::Entry entry = [] {
        const fuzzentry::Entry found = fuzzentry::FindEntry(SELVO_FUZZ_TARGET);
        if (found == nullptr) {
            std::fprintf(stderr, "no fuzz entry named %s\n", SELVO_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    return entry(data, size);
}
