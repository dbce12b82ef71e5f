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

    // True when the slot holds the image's texture, in place of what it held. Every failure has shown
    // its message and left the slot empty. A file is read on every call; one whose bytes are those of
    // a picture on screen already (in this slot or another) shares its texture, without decoding.
    bool LoadPng(int slot, const char16_t* path);

    // A file loaded again with the same bytes is not decoded again; this forgets every picture
    // remembered on this thread, so that the next load of each decodes it (benchmarks of the decoder).
    static void ForgetDecodedPictures();
    // The same, and the memory of the pictures goes too (the staged load is over: its pictures are on
    // screen as textures, and a later load decodes its picture anew). It is given back on a loader
    // thread, where `alsoRelease` runs too.
    static void ReleaseDecodedPictures(std::function<void()> alsoRelease = {});

    // Decoding ahead: the pictures of these files (the files of the loads to come, in their order) are
    // decoded on threads of their own while the caller goes on, and remembered when FinishDecodeAhead
    // has waited for those threads, so that the loads that follow find them decoded. Nothing is shown
    // and no slot is filled; a file that cannot be decoded is left to its load, which says why. The
    // `drawings` are shared out to the `threads` (at most five) first, one to a thread as they are
    // left; what they write the caller reads after FinishDecodeAhead. A new start first finishes the
    // last. Only the thread that loads the slots calls these.
    static void StartDecodeAhead(std::vector<std::u16string> paths,
                                 std::vector<std::function<void()>> drawings = {}, int threads = 1);
    static void FinishDecodeAhead();
    // Waits until the threads have done the job, leaving it to FinishDecodeAhead to take (benchmarks of
    // a step whose preparation the start-up's other work outlasts).
    static void WaitForDecodeAhead();
    // Ends the loader's threads and waits for them (a later job starts them again). With waitForJob
    // false, threads still on a job are left alone: an end of the program the game did not choose
    // waits for nothing that may never come back.
    static void StopDecodeAhead(bool waitForJob);

    CDx_Gr* pRenderer = nullptr;
    int32_t texelBits = 16;  // 16: 5-5-5-1 textures; 32: 8 bits a channel
};
