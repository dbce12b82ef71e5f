#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "media/CDx_Gr.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "state/MapSceneEntity.h"
#include "tests/field/WindowlessGame.h"

namespace fieldmenutest {

// Items of the little world: a potion, a sword, a revive, a relic that cannot be thrown away, a
// shield, a whole-party salve, a herb worth 25.
constexpr int kPotion = 1;
constexpr int kSword = 2;
constexpr int kRevive = 3;
constexpr int kRelic = 4;
constexpr int kShield = 5;
constexpr int kSalve = 6;
constexpr int kHerb = 7;

// A game root without a window: the field menu runs frame by frame as the map scene runs it.
class FieldMenuFixture : public WindowlessGameFixture {
protected:
    void SetUp() override {
        WindowlessGameFixture::SetUp();
        input = game->pSystem->GetInput();
        game->pSystem->GetDisplay()->areaHeight = 720;
        game->pSystem->GetDisplay()->areaWidth = 1280;
        MakeLittleWorld();
    }
    // The party, the items and the gold of the tests; the menu's own state is the game's.
    void MakeLittleWorld() {
        // Five slots, of which 1 and 3 are away.
        world->partyCount = 5;
        for (int s = 0; s < 5; ++s) {
            world->roster[s] = s;
            MakeMember(s);
        }
        world->characterAbsent[1] = 1;
        world->characterAbsent[3] = 1;
        for (int level = 1; level <= 99; ++level)
            world->expTotal[level] = level <= 5 ? 20 * level : 101 + level;

        Item(kPotion, 2, 50, 1, 10);
        Item(kSword, 14, 10, 0, 100);
        Item(kRevive, 12, 0, 1, 40);
        Item(kRelic, 2, 50, 1, 0);
        world->items[kRelic].discardRule = 2;
        world->items[kRelic].shopFlag = 2;
        Item(kShield, 15, 6, 0, 60);
        Item(kSalve, 20, 30, 1, 80);
        Item(kHerb, 2, 20, 1, 25);
        world->items[kHerb].shopFlag = 1;
        world->gold = 1000;
    }
    // Level 1 with growth that gives 100 HP, 6 EN and 10 MP.
    void MakeMember(int c) {
        CharacterRecord& ch = world->characters[c];
        ch.level = 1;
        ch.growth[0] = 10;
        ch.growth[1] = 5;
        ch.growth[2] = 25;
        ch.growth[3] = 40;
        for (int g = 0; g < 4; ++g) ch.baseStats[g] = ch.growth[g];
        ch.maxHp = ch.hp = 100;
        ch.maxEn = ch.en = 6;
        ch.maxMp = ch.mp = 10;
    }
    void Item(int id, int type, int amount, int consumable, int price) {
        ItemRecord& item = world->items[id];
        item.index = id;
        item.type = type;
        item.amount = amount;
        item.consumable = consumable;
        item.price = price;
    }
    void Inventory(std::initializer_list<std::pair<int, int>> entries) {
        world->inventoryCount = 0;
        for (const auto& [id, quantity] : entries) {
            world->InventoryList[world->inventoryCount] = {world->inventoryCount, id};
            world->inventoryQuantity[world->inventoryCount] = quantity;
            ++world->inventoryCount;
        }
    }

    // One map frame of the menu: its keys, then the map scene's windows (while the menu is open its
    // actions and drawing, the release of a closed command window, and what the menu asked for).
    void Frame(int buttons, int dirs = 0) {
        input->buttonBits = buttons;
        input->dirBits = dirs;
        CMenuIcDX menu;
        menu.UpdateFieldMenuInput();
        menu.DrawFieldWindows();
    }
    // A frame of the map scene around the menu: the menu, then the map's two fade steps.
    void MapFrame(int buttons) {
        Frame(buttons);
        game->UpdateScreenFade();
        game->UpdateScreenFade();
    }
    void MapFrames(int buttons, int frames) {
        for (int i = 0; i < frames; ++i) MapFrame(buttons);
    }
    void Run(int buttons, int dirs, int frames) {
        for (int i = 0; i < frames; ++i) Frame(buttons, dirs);
    }
    // Held for the nine open steps, then released.
    void Open(int button) {
        Run(button, 0, 9);
        Frame(0);
    }
    // A press of one frame and its release.
    void Tap(int buttons, int dirs = 0) {
        Frame(buttons, dirs);
        Frame(0);
    }
    void OpenCommand(int command) {
        Open(kButtonMenu);
        for (int k = 0; k < command; ++k) Tap(0, kDirectionDown);
        ASSERT_EQ(ws->menuCursor, command);
    }

    InputState* input = nullptr;
};

}  // namespace fieldmenutest
