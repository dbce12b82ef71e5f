#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDx_Gr;

// Loads one palette PNG of the data folder into a texture slot; built on the caller's stack, owns nothing.
class CLoadTex {
public:
    CLoadTex();
    virtual ~CLoadTex();

    // True when the slot holds the image's texture. Every failure has shown its message and left the
    // slot empty.
    bool LoadPng(int slot, const char16_t* path);

    // A file loaded again with the same bytes is not decoded again; this forgets every picture
    // remembered on this thread, so that the next load of each decodes it (benchmarks of the decoder).
    static void ForgetDecodedPictures();

    // Decoding ahead: the pictures of these files are decoded on a thread of their own while the
    // caller goes on, and remembered when FinishDecodeAhead joins that thread, so that the loads of
    // their slots that follow find them decoded. Nothing is shown and no slot is filled; a file that
    // cannot be decoded is left to its load, which says why. `alsoOnThread` runs on the first of the
    // `threads` before it joins the others on the pictures; what it writes the caller reads after
    // FinishDecodeAhead. A new start first finishes the last. Only the thread that loads the
    // slots calls these.
    static void StartDecodeAhead(std::vector<std::u16string> paths, std::function<void()> alsoOnThread = {},
                                 int threads = 1);
    // Whether a decode started for every one of these files is still to be finished.
    static bool IsDecodingAhead(const std::vector<std::u16string>& paths);
    static void FinishDecodeAhead();
    // Only waits for the thread to end, remembering nothing (for owners of what `alsoOnThread` writes
    // that go away).
    static void WaitForDecodeAhead();

    CDx_Gr* pRenderer = nullptr;
    int32_t texelBits = 16;  // 16: 5-5-5-1 textures; 32: 8 bits a channel
};
