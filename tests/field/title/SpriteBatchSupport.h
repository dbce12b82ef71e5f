#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "state/MapSceneEntity.h"

namespace titletest {

// One queued quad read back from the batch: its rectangle on the virtual screen, texture and colour.
struct Quad {
    int x, y, w, h;
    int texture;
    uint32_t argb;
};

inline bool operator==(const Quad& a, const Quad& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.texture == b.texture && a.argb == b.argb;
}

inline std::ostream& operator<<(std::ostream& out, const Quad& q) {
    return out << "(" << q.x << ", " << q.y << ", " << q.w << " x " << q.h << ", texture " << q.texture
               << ", 0x" << std::hex << q.argb << std::dec << ")";
}

// The quads in the batch, read back onto the virtual screen.
inline std::vector<Quad> QueuedQuads(const CDx_Gr& r) {
    std::vector<Quad> quads;
    for (uint32_t i = 0; i < r.spriteCount; ++i) {
        // Unrotated corners: vertex 1 is top-left, vertex 2 bottom-right, in clip space.
        const SpriteVertex& tl = r.spriteVertices[4 * i + 1];
        const SpriteVertex& br = r.spriteVertices[4 * i + 2];
        auto px = [](float x) { return static_cast<int>(std::lround((x / 0.00078125 + 1280.0) / 2.0)); };
        auto py = [](float y) { return static_cast<int>(std::lround((720.0 - y / 0.00138888) / 2.0)); };
        quads.push_back({px(tl.x), py(tl.y), px(br.x) - px(tl.x), py(br.y) - py(tl.y), r.spriteTexture[i],
                         r.spriteColour[i]});
    }
    return quads;
}

// The game root without a window or device: scenes queue into the sprite batch, which tests read.
class BatchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<Game>();
        g_pGame = game.get();
        game->pRenderer->AttachGame();
    }
    void TearDown() override {
        game->Release();
        g_pGame = nullptr;
    }

    std::vector<Quad> Queued() const { return QueuedQuads(*game->pRenderer); }

    std::unique_ptr<Game> game;
};

}  // namespace titletest
