#include "tools/mkdata/SampleData.h"

bool WriteSampleImages(const std::filesystem::path&) {
    return true;
}
