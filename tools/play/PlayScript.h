#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A script of the headless runner. Frames count from 1 (the first pass of the main loop).
struct PlayScript {
    // Keys held from a frame on; an empty list releases every key.
    std::map<int, std::vector<int>> keys;
    // Screenshots taken after a frame has been drawn, by frame.
    std::multimap<int, std::string> shots;
    // The last frame that runs; the game then ends as Esc would.
    int lastFrame = 0;
    // `seed N`: the random draws repeat from run to run, seeded from N and the frames run.
    bool seeded = false;
    uint32_t seed = 0;
    // `fast`: frames run back to back, and only those with a screenshot are drawn.
    bool fast = false;
};

// The virtual-key code of a key name (Z, DOWN, RETURN, 0x41, ...); -1 when unknown.
int KeyCodeOf(const std::string& name);
// The name a script gives a virtual-key code, one that KeyCodeOf reads back as the code.
std::string KeyNameOf(int code);

// Parses a script; false with a message naming the line on an error.
bool ParsePlayScript(const std::string& text, PlayScript* script, std::string* error);
