#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CLoadTex.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "state/MapSceneEntity.h"
#include "ui/SpriteQuad.h"

namespace rendertest {

inline uint16_t texel16(int r5, int g5, int b5) {
    return static_cast<uint16_t>(0x8000 | (r5 << 10) | (g5 << 5) | b5);
}

// A 5-bit channel widened to 8 bits as the sampler does it (the top bits repeated below).
inline int expand5(int c5) {
    return (c5 << 3) | (c5 >> 2);
}

inline void fillTrigTables(MapSceneEntity* scene) {
    for (int k = 0; k < 256; ++k) {
        scene->cosTable[k] = std::cos(k * M_PI / 128.0);
        scene->sinTable[k] = std::sin(k * M_PI / 128.0);
    }
}

// A zeroed request for a w x h quad at (x, y) showing the texels (0, 0)..(w, h) of a slot.
inline SpriteRequest sprite(int x, int y, int w, int h, int slot, uint32_t argb = 0xFFFFFFFF, int mode = 0) {
    SpriteRequest r = SpriteQuadRequest(x, y, w, h, 0, 0, w, h, argb, slot);
    r.blendMode = mode;
    return r;
}

// The whole game root (the renderer needs its settings and trigonometric tables) with the hidden
// window and the device, run from the game folder where the shader files are.
class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(SELVO_GAME_DIR), 0);
        ASSERT_TRUE(platform::CreateMainWindow("Selvo", 1280, 720, true));
        game = std::make_unique<Game>();
        g_pGame = game.get();
        renderer = game->pRenderer;
        renderer->AttachGame();
        fillTrigTables(game->pMapScene);
        renderer->KeepFrames(true);
        ASSERT_EQ(renderer->CreateDevice(), 1);
    }
    void TearDown() override {
        // A step prepared ahead may still be on the loader's threads.
        CLoadTex::StopDecodeAhead(true);
        if (game) {
            renderer->ReleaseDevice();
            game->Release();
            g_pGame = nullptr;
        }
        platform::DestroyMainWindow();
    }

    void solidTexture(int slot, uint16_t word, int size = 512) {
        std::vector<uint16_t> texels(static_cast<size_t>(size) * size, word);
        ASSERT_TRUE(renderer->CreateTextureFromTexels16(slot, size, size, texels.data()));
    }

    std::vector<uint8_t> frame() {
        std::vector<uint8_t> rgba;
        EXPECT_GE(renderer->Render(), 0);
        EXPECT_TRUE(renderer->ReadBackPixels(rgba));
        return rgba;
    }

    static const uint8_t* pixel(const std::vector<uint8_t>& rgba, int x, int y) {
        return &rgba[(static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4];
    }

    std::unique_ptr<Game> game;
    CDx_Gr* renderer = nullptr;
};

// The renderer with a fresh folder for the test's picture files, removed with everything in it afterwards;
// every message the game shows meanwhile is kept as "caption|text".
class PictureFolderFixture : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        char folder[] = "/tmp/selvo-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        platform::SetMessageSink([this](const char16_t* caption, const char16_t* text) {
            messages.push_back(std::u16string(caption) + u"|" + text);
        });
    }
    void TearDown() override {
        platform::SetMessageSink({});
        if (!dir.empty()) {
            std::error_code error;
            std::filesystem::remove_all(dir, error);
            EXPECT_FALSE(error) << "cannot remove " << dir << ": " << error.message();
        }
        RendererFixture::TearDown();
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
    std::vector<std::u16string> messages;
};

}  // namespace rendertest
