#include "tools/mkdata/SampleData.h"

bool WriteSampleMaps(const std::filesystem::path&) {
    return true;
}
