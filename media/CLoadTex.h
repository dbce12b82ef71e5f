#pragma once

#include <cstdint>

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

    CDx_Gr* pRenderer = nullptr;
    int32_t texelBits = 16;  // 16: 5-5-5-1 textures; 32: 8 bits a channel
};
