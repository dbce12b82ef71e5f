#pragma once

// Queues the backdrop of a group (0..15; any other value draws group 0) and returns the queue's result.
int DrawBattleBackdrop(int group);
