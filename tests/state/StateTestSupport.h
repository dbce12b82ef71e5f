#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Game.h"
#include "app/System.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"

namespace statetest {

// A fresh folder under the test temp dir, named after the running test and its process, so that
// two checkouts testing at once never share it.
inline std::filesystem::path FreshDir(const std::string& tag = "") {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / (std::string("selvo_") + info->test_suite_name() + "_" +
                                                     info->name() + tag + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-16 LE units, optionally after a byte-order mark.
inline std::vector<uint8_t> Utf16(std::u16string_view text, bool withBom = true) {
    std::vector<uint8_t> bytes;
    if (withBom) {
        bytes = {0xFF, 0xFE};
    }
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

inline std::u16string U16(const std::filesystem::path& path) {
    return platform::FromUtf8(path.string());
}

// Runs the sample-data maker into dir; true when it succeeded.
inline bool RunMkdata(const std::filesystem::path& dir) {
    const std::string command = std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata '" + dir.string() + "'";
    return std::system(command.c_str()) == 0;
}

struct Message {
    std::u16string caption;
    std::u16string text;
    bool operator==(const Message&) const = default;
};

// Collects every message the game shows while it lives.
class MessageCatcher {
public:
    MessageCatcher() {
        platform::SetMessageSink([this](const char16_t* caption, const char16_t* text) {
            messages.push_back({caption, text});
        });
    }
    ~MessageCatcher() { platform::SetMessageSink({}); }
    std::vector<Message> messages;
};

// The game root with its six objects, reached through g_pGame, with data read from dataDir.
class GameHolder {
public:
    explicit GameHolder(const std::filesystem::path& dataDir = {}) {
        game = new Game();
        g_pGame = game;
        if (!dataDir.empty()) {
            SetDataRoot(dataDir);
        }
    }
    ~GameHolder() {
        game->Release();
        delete game;
        g_pGame = nullptr;
    }
    void SetDataRoot(const std::filesystem::path& dataDir) {
        const std::u16string root = U16(dataDir) + u"/";
        std::u16string(root).copy(game->pSystem->runtime.dataRoot, root.size());
        game->pSystem->runtime.dataRoot[root.size()] = 0;
    }
    MapSceneEntity* map() const { return game->pMapScene; }
    Game* game;
};

inline std::u16string NotFoundText(const std::filesystem::path& path) {
    return U16(path) + u" ファイルが見つかりません";
}

}  // namespace statetest
