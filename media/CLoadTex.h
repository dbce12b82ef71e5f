#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDx_Gr;
namespace platform {
struct SlotTexture;
}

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

    // Decoding ahead: the pictures of these files (the files of the loads to come, in their order) are
    // decoded on threads of their own while the caller goes on, and remembered when FinishDecodeAhead
    // has waited for those threads, so that the loads that follow find them decoded; where the device
    // has an image maker, their textures are made there too, one for each load of the file. Nothing is
    // shown and no slot is filled; a file that cannot be decoded is left to its load, which says why.
    // `alsoOnThread` runs on the first of the `threads` (at most three) before it joins the others on
    // the pictures; what it writes the caller reads after FinishDecodeAhead. A new start first finishes
    // the last. Only the thread that loads the slots calls these.
    static void StartDecodeAhead(std::vector<std::u16string> paths, std::function<void()> alsoOnThread = {},
                                 int threads = 1);
    static void FinishDecodeAhead();
    // Ends the loader's threads and waits for them (a later job starts them again). With waitForJob
    // false, threads still on a job are left alone: an end of the program the game did not choose
    // waits for nothing that may never come back.
    static void StopDecodeAhead(bool waitForJob);
    // From `alsoOnThread` only: asks for one 16-bit texture of these texels (layout of
    // CDx_Gr::CreateTextureFromTexels16), made with the pictures'; the texels must stay until the job
    // is finished. After FinishDecodeAhead the caller takes it (null where no image maker made one);
    // one not taken is released when the next job starts.
    static void MakeImageAhead(const uint16_t* texels, int width, int height);
    static platform::SlotTexture* TakeImageMadeAhead();
    // Waits for the threads and gives every texture made ahead back to `renderer`'s device (before
    // the device goes).
    static void DropImagesMadeAhead(CDx_Gr* renderer);

    CDx_Gr* pRenderer = nullptr;
    int32_t texelBits = 16;  // 16: 5-5-5-1 textures; 32: 8 bits a channel
};
