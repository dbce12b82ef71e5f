#pragma once

#include <string>

class Game;

namespace fuzzentry {

// The first rule of the world that the frame just run broke, or an empty text: scene, party,
// inventory, spell lists, equipment, gold, map and map position, window states, open progress and
// key-repeat counters, sprite count and music track stay inside their tables.
std::string BrokenRule(const Game& game);

}  // namespace fuzzentry
