#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Replaces the file at this path with the given bytes: they go to a new file in the same folder, which
// is renamed over the old one only when every write and the close succeeded. False when anything failed;
// the old file is then left as it was.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

}  // namespace platform
