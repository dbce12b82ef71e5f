#include "tools/mkdata/SampleData.h"

bool WriteSampleTables(const std::filesystem::path&) {
    return true;
}
