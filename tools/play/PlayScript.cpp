/*
 * Turns the text of a play script into a PlayScript and translates between key names and
 * virtual-key codes. ParsePlayScript cuts each line into words, lets the first word choose the
 * kind of line, and sends numbers through ParseFrame and key names through KeyCodeOf. It writes
 * into the caller's script as it goes and stops at the first bad line, so after a failure the
 * script still holds what the earlier lines set. KeyNameOf works the other way from the same table
 * of names.
 */
#include "tools/play/PlayScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

struct NamedKey {
    const char* name;
    int code;
};

// Order matters where two names share a code: KeyNameOf returns the first match, so 0x0D becomes
// RETURN and 0x1B becomes ESC, while KeyCodeOf accepts either name.
constexpr NamedKey kNamedKeys[] = {
    {"BACKSPACE", 0x08}, {"TAB", 0x09}, {"RETURN", 0x0D}, {"ENTER", 0x0D},  {"SHIFT", 0x10},
    {"CTRL", 0x11},      {"ALT", 0x12}, {"ESC", 0x1B},    {"ESCAPE", 0x1B}, {"SPACE", 0x20},
    {"LEFT", 0x25},      {"UP", 0x26},  {"RIGHT", 0x27},  {"DOWN", 0x28},
};

// Accepts digits only, so a sign or a 0x prefix fails, and *frame is written only on success.
bool ParseFrame(const std::string& word, int* frame) {
    if (word.empty() ||
        !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return false;
    }
    const long value = std::strtol(word.c_str(), nullptr, 10);
    // On overflow strtol returns LONG_MAX, which this limit also refuses; whatever passes fits an
    // int.
    if (value < 0 || value > 100000000) return false;
    *frame = static_cast<int>(value);
    return true;
}

}  // namespace

int KeyCodeOf(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.size() == 1 && std::isalnum(static_cast<unsigned char>(upper[0]))) return upper[0];
    for (const NamedKey& key : kNamedKeys) {
        if (upper == key.name) return key.code;
    }
    // A lone F was already taken as the letter above; here F10 gives 0x70 + 10 - 1 = 0x79.
    if (upper.size() >= 2 && upper[0] == 'F' && std::isdigit(static_cast<unsigned char>(upper[1]))) {
        const int n = std::atoi(upper.c_str() + 1);
        if (n >= 1 && n <= 12) return 0x70 + n - 1;
    }
    if (upper.size() > 2 && upper.rfind("0X", 0) == 0) {
        char* end = nullptr;
        const long code = std::strtol(upper.c_str() + 2, &end, 16);
        if (end != nullptr && *end == '\0' && code > 0 && code < 256) return static_cast<int>(code);
    }
    return -1;
}

std::string KeyNameOf(int code) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) return key.name;
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    if (code >= 0x70 && code < 0x70 + 12) return "F" + std::to_string(code - 0x70 + 1);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", code & 0xFF);
    return hex;
}

bool ParsePlayScript(const std::string& text, PlayScript* script, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool haveEnd = false;
    int lastNamed = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // script.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        if (parts.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        int frame = 0;
        if (parts[0] == "shot") {
            if (parts.size() != 3 || !ParseFrame(parts[1], &frame) || frame < 1) {
                *error = where + "expected: shot FRAME FILE.png";
                return false;
            }
            script->shots.emplace(frame, parts[2]);
        } else if (parts[0] == "seed") {
            if (parts.size() != 2 || !ParseFrame(parts[1], &frame)) {
                *error = where + "expected: seed N";
                return false;
            }
            script->seeded = true;
            script->seed = static_cast<uint32_t>(frame);
            continue;
        } else if (parts[0] == "fast") {
            if (parts.size() != 1) {
                *error = where + "expected: fast";
                return false;
            }
            script->fast = true;
            continue;
        } else if (parts[0] == "end") {
            if (parts.size() != 2 || !ParseFrame(parts[1], &frame) || frame < 1) {
                *error = where + "expected: end FRAME";
                return false;
            }
            script->lastFrame = frame;
            haveEnd = true;
            continue;
        } else {
            if (!ParseFrame(parts[0], &frame)) {
                *error = where + "expected: FRAME KEY..., shot FRAME FILE.png, end FRAME, seed N or fast";
                return false;
            }
            // The list is complete before it is stored, and a later line for the same frame
            // replaces it instead of adding keys.
            std::vector<int> keys;
            for (size_t i = 1; i < parts.size(); ++i) {
                const int code = KeyCodeOf(parts[i]);
                if (code < 0) {
                    *error = where + "unknown key " + parts[i];
                    return false;
                }
                keys.push_back(code);
            }
            // Frame 0 means from the start, the same as frame 1.
            script->keys[frame < 1 ? 1 : frame] = keys;
        }
        // Only shot and key lines get here, since seed, fast and end continue above. With `10 Z`,
        // `shot 30 a.png` and no end line, the last frame becomes 30.
        lastNamed = std::max(lastNamed, frame);
    }
    if (!haveEnd) script->lastFrame = lastNamed;
    return true;
}
