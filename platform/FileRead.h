#pragma once

#include <string>

namespace platform {

// Opens a file for reading (a descriptor, closed by the caller); -1 when it cannot be opened. A folder
// in place of the file counts as a missing file.
int OpenForReading(const std::string& path);

}  // namespace platform
