#include "tools/mkdata/SaveFixtures.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <system_error>

#include "platform/Text.h"
#include "state/SaveSlotImage.h"
#include "tools/mkdata/SampleStages.h"
#include "tools/mkdata/SampleWorld.h"

namespace mkdata {

namespace {

// The total experience at which level L is reached: the sum of 2 i i for i below L.
int32_t ExpTotal(int level) {
    int32_t total = 0;
    for (int i = 0; i < level; ++i) total += 2 * i * i;
    return total;
}

// The party of a stage: each member at the stage's level (a member not yet joined at the level it starts
// with) in the stage's kit, unhurt; near a level-up, one point of experience short of the next level.
void PutParty(SaveSlotImage& image, bool joined, const Stage& stage, bool nearLevelUp) {
    for (const CharacterDef& def : SampleCharacters()) {
        if (def.id < 0 || def.id >= kSaveCharacterCount) continue;
        const int k =
            static_cast<int>(std::find(std::begin(kStageCharacters), std::end(kStageCharacters), def.id) -
                             std::begin(kStageCharacters));
        if (k >= kStageMembers) continue;
        SaveCharacterImage& c = image.characters[def.id];
        const int32_t* s = def.stats;
        const int level = stage.level[k] > 0 ? stage.level[k] : s[0];
        const Kit& kit = stage.level[k] > 0 ? stage.kit[k] : Kit{s[6], {s[7], s[8], s[9], s[10]}};
        c.level = static_cast<uint8_t>(level);
        c.exp = nearLevelUp ? ExpTotal(level + 1) - 1 : ExpTotal(level);
        // What the status page shows as needed for the next level; the game keeps the saved value.
        c.expNext = ExpTotal(level + 1) - c.exp;
        for (int g = 0; g < 4; ++g) c.growth[g] = static_cast<uint8_t>(s[2 + g]);
        c.weaponItem = kit.weapon;
        for (int a = 0; a < 4; ++a) c.armourItems[a] = kit.armour[a];
        c.evade = static_cast<uint8_t>(s[11]);
        c.hitRate = static_cast<uint8_t>(s[12]);
        c.magicEvade = static_cast<uint8_t>(s[13]);
        c.magicRate = static_cast<uint8_t>(s[14]);
        c.critRate = static_cast<uint8_t>(s[15]);
        // Full health as the game derives it from level and vitality and magic.
        c.hp = 4 * level * s[4];
        c.en = level * s[4] / 4;
        c.mp = level * s[5] / 4;
        // The mage and the priestess fight from the back row.
        c.backRow = def.id == 41 || def.id == 42 ? 1 : 0;
    }
    const uint8_t roster[kSaveRosterSlots] = {40, 41, 42, 44, 43};
    for (int k = 0; k < kSaveRosterSlots; ++k) image.roster[k] = roster[k];
    image.characterAbsent[43] = joined ? 0 : 1;
    image.characterAbsent[44] = joined ? 0 : 1;
    // A few herbs, as after some shopping.
    image.inventoryItems[0] = 1;
    image.inventoryQuantity[0] = 5;
    image.inventoryCount = 1;
}

}  // namespace

bool WriteSaveFixtures(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int slot = 0;
    for (const SaveFixture& f : kSaveFixtures) {
        SaveSlotImage image{};
        PutParty(image, f.captivesJoined == 1, kStages[f.stage], f.nearLevelUp);
        image.mapId = f.mapId;
        image.cellColumn = f.column;
        image.cellRow = f.row;
        image.gold = f.gold;
        image.eventVariables[19] = f.bossOfCaveBeaten;
        image.eventVariables[22] = f.captivesJoined;
        image.playFramesLow = 60 * 60 * 30;
        const std::u16string path = SaveSlotPath(platform::FromUtf8(dir.string() + "/").c_str(), slot++);
        if (!WriteSaveSlotImage(path.c_str(), image)) {
            std::fprintf(stderr, "selvo-mkdata: cannot write the fixture %s\n", f.name);
            return false;
        }
    }
    return true;
}

}  // namespace mkdata
