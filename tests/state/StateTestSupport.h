#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"

namespace statetest {

// Folders made by a test, removed when the test process ends.
class TempFolders {
public:
    ~TempFolders() {
        for (const std::filesystem::path& dir : dirs) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    std::vector<std::filesystem::path> dirs;
};

// A new, empty folder of its own under the test temp dir (other test processes may run at the
// same time with the same names).
inline std::filesystem::path FreshDir(const std::string& tag = "") {
    static TempFolders folders;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string pattern = (std::filesystem::path(testing::TempDir()) /
                           (std::string("selvo_") + (info ? info->name() : "data") + tag + "_XXXXXX"))
                              .string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a folder from " << pattern;
        return {};
    }
    folders.dirs.emplace_back(pattern);
    return pattern;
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
