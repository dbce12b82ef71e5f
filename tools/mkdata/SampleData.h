#pragma once

#include <filesystem>

// Each writer puts its share of the sample data folder under dataDir and returns false
// (after saying why on standard error) when a file cannot be written.
bool WriteSampleTables(const std::filesystem::path& dataDir);
bool WriteSampleImages(const std::filesystem::path& dataDir);
bool WriteSampleSounds(const std::filesystem::path& dataDir);
bool WriteSampleMaps(const std::filesystem::path& dataDir);

// A new player's settings file at iniPath, unless one is there already.
bool WriteSampleSettings(const std::filesystem::path& iniPath);
