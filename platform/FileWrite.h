#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Replaces the file at this path with the given bytes: they go to a new file made exclusively in the
// same folder (a name that already exists, a symbolic link included, is never opened), which is
// renamed over the old one only when every write and the close succeeded. False when anything failed;
// the old file is then left as it was and the new file is removed. Temporary files an interrupted
// earlier replace of the same path left behind are removed first.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

// Removes what interrupted replaces of this path left in its folder: only files named as this
// game's temporary files of that path (the path followed by ".tmp-" and six letters or digits, or
// by ".tmp", the name older versions used). A symbolic link of such a name is removed itself;
// what it points to is never touched.
void RemoveLeftTemporaries(const std::string& path);

}  // namespace platform
