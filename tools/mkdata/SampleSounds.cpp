#include "tools/mkdata/SampleData.h"

bool WriteSampleSounds(const std::filesystem::path&) {
    return true;
}
