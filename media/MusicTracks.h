#pragma once

// The music tracks: stream slots 0..63, each with its file, its loop points and its state on the music
// thread.
inline constexpr int kMusicTracks = 64;
