#pragma once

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
};

// The virtual-key code of a key name (Z, DOWN, RETURN, 0x41, ...); -1 when unknown.
int KeyCodeOf(const std::string& name);

// Parses a script; false with a message naming the line on an error.
bool ParsePlayScript(const std::string& text, PlayScript* script, std::string* error);
