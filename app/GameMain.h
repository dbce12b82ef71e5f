#pragma once

// The game's entry: start-up, the main loop and the exit. Returns the process exit code.
int GameMain();
