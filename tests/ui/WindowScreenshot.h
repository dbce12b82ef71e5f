#pragma once

// A game with a renderer and a made-up window skin in slot 5, for pictures of windows drawn alone and
// compared with kept pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CXa2.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "tests/media/render/Screenshot.h"
#include "ui/WindowStateMachine.h"

namespace windowshot {

inline uint16_t Texel(int r, int g, int b) {
    return static_cast<uint16_t>(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// A window-skin texture of twelve 16-px columns: ten window skins in different hues, then the
// cursor and the member cursor. Rows 0..15 the fill, rows 16..31 the 4 x 4 border pieces.
inline std::vector<uint16_t> SkinTexture() {
    std::vector<uint16_t> texels(512 * 512, 0);
    for (int column = 0; column < 12; ++column) {
        const int hue = column * 37;
        const int r = 40 + (hue * 3) % 160, g = 40 + (hue * 5) % 160, b = 120 + (hue * 7) % 120;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint16_t t;
                if (y < 16) {
                    t = Texel(r / 2 + y * 2, g / 2 + y * 2, b / 2 + y * 3);  // a soft vertical gradient
                } else {
                    const int px = x % 4, py = (y - 16) % 4;
                    const bool corner = (x < 4 || x >= 12) && (y < 20 || y >= 28);
                    const bool edgeLine = (x < 4     ? px == 1
                                           : x >= 12 ? px == 2
                                                     : false) ||
                                          (y < 20    ? py == 1
                                           : y >= 28 ? py == 2
                                                     : false);
                    t = (corner || edgeLine) ? Texel(255, 255, 255) : Texel(r, g, b);
                }
                texels[static_cast<size_t>(y) * 512 + column * 16 + x] = t;
            }
        }
    }
    return texels;
}

class WindowScreenshot : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(SELVO_GAME_DIR), 0);
        // The cursor's borders take the colour of the frame before: start as a fresh game does.
        window::ResetWindowLatches();
        ASSERT_TRUE(platform::CreateMainWindow("Selvo", 1280, 720, true));
        game = new Game();
        g_pGame = game;
        game->pRenderer->AttachGame();
        game->pSound->AttachSystem();
        game->pRenderer->KeepFrames(true);
        ASSERT_EQ(game->pRenderer->CreateDevice(), 1);
        const std::vector<uint16_t> skin = SkinTexture();
        ASSERT_TRUE(game->pRenderer->CreateTextureFromTexels16(5, 512, 512, skin.data()));
        const std::u16string root = platform::FromUtf8(std::string(SELVO_GAME_DIR) + "/data/");
        std::memcpy(game->pSystem->runtime.dataRoot, root.c_str(), (root.size() + 1) * sizeof(char16_t));
    }
    void TearDown() override {
        game->pRenderer->ReleaseDevice();
        game->Release();
        delete game;
        g_pGame = nullptr;
        platform::DestroyMainWindow();
    }

    // Draws the frame, keeps it next to the build for a look, and compares it with the kept picture of
    // that name in `keptFolder` (below the source folder).
    void ExpectScreen(const std::string& keptFolder, const std::string& name) {
        ASSERT_GE(game->pRenderer->Render(), 0);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(game->pRenderer->ReadBackPixels(rgba));
        EXPECT_TRUE(screenshot::LooksLikeKept(rgba, std::string(SELVO_GAME_DIR) + "/" + name + ".png",
                                              screenshot::KeptPicture(keptFolder + "/" + name + ".png"), 12,
                                              200));
    }

    Game* game = nullptr;
};

}  // namespace windowshot
