/*
 * Runs the magic page: it finds the caster and spell under the cursors, chooses between one member
 * and the party, casts, and draws the spell list. The cast helpers return a sound number, and
 * CastSpell takes any value but 0 as success, which both plays the sound and charges MP and EN.
 * The return spell is split over frames: the cast only sets a latch, and RunReturnSpellWarp,
 * called each frame, waits for the black screen, changes the map and then charges the caster.
 */
#include <cstdio>

#include "app/Game.h"
#include "app/Random.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "field/LeaveCurrentMap.h"
#include "media/CXa2.h"
#include "media/GameFades.h"
#include "state/MapSceneEntity.h"
#include "ui/AtlasIcons.h"
#include "ui/WindowStateMachine.h"

namespace {

using namespace menurules;

// The spells that always act on the whole party, whatever their type.
constexpr int kWholePartySpellIds[] = {4, 5, 6, 9, 77, 78, 109};

// The return spell takes the party to the start of the starting map.
constexpr int kReturnMap = 901;
constexpr int kReturnX = 2208;
constexpr int kReturnY = 2736;
constexpr int kFacingDown = 10;

// Clears the ailments, down included, and gives at least 1 HP, so the member passes the later
// tests for hp >= 1.
void Revive(CharacterRecord& c) {
    for (int32_t& a : c.ailments) a = 0;
    c.hp = 1 + RandomU(0, 8);
}

// Maps a spell that cures exactly one ailment to that ailment's index. The -1 for other types can
// never be an index, so callers test the sign before they use it.
int SingleAilmentOf(int type) {
    switch (type) {
        case kSpellCurePoison:
            return kAilmentPoison;
        case kSpellCureParalysis:
            return kAilmentParalysis;
        case kSpellCureSleep:
            return kAilmentSleep;
        case kSpellCureSilence:
            return kAilmentSilence;
        case kSpellCureConfusion:
            return kAilmentConfusion;
        default:
            return -1;
    }
}

// The five ailments of the item that cures several, plus stone.
constexpr int kSixAilments[6] = {kAilmentPoison, kAilmentSleep,     kAilmentParalysis,
                                 kAilmentStone,  kAilmentConfusion, kAilmentSilence};

bool AnyOfSix(const CharacterRecord& c) {
    for (int a : kSixAilments) {
        if (c.ailments[a] != 0) return true;
    }
    return false;
}

// A spell on one member: the sound it plays when it took effect, else 0.
int CastOnMember(int type, int amount, CharacterRecord& c) {
    // Single cures share one rule and are settled before the switch, which therefore lists only
    // the remaining types.
    const int single = SingleAilmentOf(type);
    if (single >= 0) {
        if (!Able(c) || c.ailments[single] == 0) return 0;
        c.ailments[single] = 0;
        return SeCure;
    }
    switch (type) {
        case kSpellHeal:
            if (!Able(c) || c.hp == c.maxHp) return 0;
            c.hp += amount;
            return SeHeal;
        case kSpellRestoreMp:
            if (!Able(c) || c.mp == c.maxMp) return 0;
            c.mp += amount;
            return SeHeal;
        case kSpellCureStone:
            // Tests HP and the stone ailment itself rather than Able, so whatever else Able rules
            // out cannot block this cure.
            if (c.hp < 1 || c.ailments[kAilmentStone] == 0) return 0;
            c.ailments[kAilmentStone] = 0;
            return SeCure;
        case kSpellCureSix:
            if (c.hp < 1 || !AnyOfSix(c)) return 0;
            for (int a : kSixAilments) c.ailments[a] = 0;
            return SeCure;
        case kSpellRevive:
            // Both signs of a fallen member are required: the down ailment and 0 HP.
            if (c.ailments[kAilmentDown] == 0 || c.hp != 0) return 0;
            Revive(c);
            return SeCure;
        case kSpellFullRevive:
            // Looks at ailments and HP only; MP and EN neither make the spell useful nor get
            // refilled, unlike with the full revive item.
            if (!AnyAilment(c) && c.hp == c.maxHp) return 0;
            for (int32_t& a : c.ailments) a = 0;
            c.hp = c.maxHp;
            return SeCure;
        default:
            // Type 2, the spells of the field only and the return spell on one member do nothing here.
            return 0;
    }
}

// A spell on the present members together: the sound it plays when it took effect, else 0.
int CastOnParty(int type, int amount, CharacterRecord* const* members, int n) {
    // Set when at least one member can profit. Apart from the revival, each case first looks at
    // the whole party and changes it in a second pass, so a return of 0 means no record was
    // touched.
    bool any = false;
    const int single = SingleAilmentOf(type);
    switch (type) {
        case kSpellHeal:
        case kSpellRestoreMp:
            for (int k = 0; k < n; ++k) {
                const CharacterRecord& c = *members[k];
                // The type picks the pair to compare, HP for the heal and MP for the restoring
                // spell; the second pass picks its target field the same way.
                any = any || (Able(c) && (type == kSpellHeal ? c.hp != c.maxHp : c.mp != c.maxMp));
            }
            if (!any) return 0;
            for (int k = 0; k < n; ++k) {
                if (!Able(*members[k])) continue;
                (type == kSpellHeal ? members[k]->hp : members[k]->mp) += amount;
            }
            return SeHeal;
        case kSpellCureStone:
        case kSpellCureSix:
            for (int k = 0; k < n; ++k) {
                const CharacterRecord& c = *members[k];
                any = any ||
                      (c.hp >= 1 && (type == kSpellCureStone ? c.ailments[kAilmentStone] != 0 : AnyOfSix(c)));
            }
            if (!any) return 0;
            for (int k = 0; k < n; ++k) {
                // Fallen members are passed over, so a cure of the party does not strip ailments
                // from someone at 0 HP.
                if (members[k]->hp < 1) continue;
                if (type == kSpellCureStone) {
                    members[k]->ailments[kAilmentStone] = 0;
                } else {
                    for (int a : kSixAilments) members[k]->ailments[a] = 0;
                }
            }
            return SeCure;
        case kSpellRevive:
            // One pass is enough, because any is set only by a revival that really happened.
            for (int k = 0; k < n; ++k) {
                if (members[k]->hp == 0 && members[k]->ailments[kAilmentDown] != 0) {
                    Revive(*members[k]);
                    any = true;
                }
            }
            return any ? SeCure : 0;
        case kSpellFullRevive:
            for (int k = 0; k < n; ++k)
                any = any || AnyAilment(*members[k]) || members[k]->hp != members[k]->maxHp;
            if (!any) return 0;
            for (int k = 0; k < n; ++k) {
                if (members[k]->ailments[kAilmentDown] != 0) Revive(*members[k]);
            }
            return SeCure;
        default:
            // Besides the single cures, unknown types arrive here; they must leave before -1 is
            // used as an index.
            if (single < 0) return 0;
            for (int k = 0; k < n; ++k) any = any || (Able(*members[k]) && members[k]->ailments[single] != 0);
            if (!any) return 0;
            for (int k = 0; k < n; ++k) {
                if (Able(*members[k])) members[k]->ailments[single] = 0;
            }
            return SeCure;
    }
}

// Checks the slot, then the character id in it, then absence, in that order, because each value
// indexes the next array. It does not look at partyCount; the loops over the party add that bound
// themselves.
bool PresentSlot(const MapSceneEntity* map, int s) {
    if (!InRange(s, 0, kPartySlotCount - 1)) return false;
    const int t = map->roster[s];
    return InRange(t, 0, kCharacterCount - 1) && map->characterAbsent[t] == 0;
}

// The caster and the spell under the magic page's cursors.
struct FieldCast {
    int caster;  // character id
    int spellId;
    // Points into the map's magic table. The return spell, which ends on a later frame, keeps its
    // costs by value instead.
    const MagicRecord* spell;
};

// Fills *cast only on success. Each character has an own scroll position, counted in entries: row
// 1, scroll 9 and column 2 give entry 1 * 3 + 9 + 2 = 14.
bool FieldCastOf(const MapSceneEntity* map, FieldCast* cast) {
    const WindowState& ws = map->windowState;
    const int casterSlot = ws.memberCursor;
    const int c = InRange(casterSlot, 0, kPartySlotCount - 1) ? map->roster[casterSlot] : -1;
    if (!InRange(c, 0, kCharacterCount - 1)) return false;
    const int e = ws.listRow * 3 + map->magicListScroll[c] + ws.listColumn;
    const int spellId = InRange(e, 0, kSpellListCapacity - 1) ? map->SpellList[c][e].spellId : 0;
    if (!InRange(spellId, 0, kMagicCount - 1)) return false;
    *cast = {c, spellId, &map->magic[spellId]};
    return true;
}

// The target list's boxes: around every present member when the spell acts on the party.
void DrawTargetCursors(CMenuIcDX& menu, const MapSceneEntity* map) {
    const WindowState& ws = map->windowState;
    // On this page targetColumn is no column but the side: 1 means the whole party, 0 the member
    // in targetRow.
    if (ws.targetColumn == 1) {
        for (int s = 0; s < kPartySlotCount && s < map->partyCount; ++s) {
            if (PresentSlot(map, s)) menu.DrawMemberCursor(28, 218 + 96 * s, 158, 88, ws.targetProgress);
        }
    } else {
        menu.DrawMemberCursor(28, 218 + 96 * ws.targetRow, 158, 88, ws.targetProgress);
    }
}

// Left or right, once per press, switches a heal between one member and the party; the spells that can
// act only one way are set to it.
void ChooseTargetSide(InputState& input, WindowState& ws, const FieldCast& cast) {
    // A bit stays consumed while its direction is held and is freed on release, so holding left
    // for many frames switches once. Left and right newly pressed on the same frame switch twice
    // and leave the side as it was.
    for (const int32_t bit : {kDirectionLeft, kDirectionRight}) {
        if ((input.dirBits & bit) == 0) {
            input.consumedDirBits &= ~bit;
        } else if ((input.consumedDirBits & bit) == 0) {
            input.consumedDirBits |= bit;
            if (cast.spell->type == kSpellHeal) ws.targetColumn = ws.targetColumn == 0 ? 1 : 0;
        }
    }
    // The order matters: the type first forces one member, then the id list forces the party, so a
    // listed id wins over its type. Both are repeated each frame and override whatever side was
    // left from another spell.
    if (InRange(cast.spell->type, kSpellRestoreMp, kSpellFullRevive)) ws.targetColumn = 0;
    for (const int id : kWholePartySpellIds) {
        if (cast.spellId == id) ws.targetColumn = 1;
    }
}

// The spell on the party, or the return spell's start: it takes the party home once the screen is black
// (RunReturnSpellWarp), cast by a living target while the screen is clear. The sound of a spell that
// took effect, else 0.
int CastOnWholeParty(MapSceneEntity* map, const FieldCast& cast, bool targetAlive) {
    const MagicRecord& spell = *cast.spell;
    if (spell.type == kSpellReturn) {
        if (targetAlive && map->mapHeader.fadeLevel == kFadedIn) {
            g_menuLatches.returnSpellPending = 1;
            // The costs are stored by value, because they are paid only after the fade and the map
            // change.
            g_menuLatches.returnSpellCast = {cast.caster, spell.mpCost, spell.enCost};
        }
        // Returning 0 keeps CastSpell from charging or sounding now; RunReturnSpellWarp does both
        // on arrival.
        return 0;
    }
    CharacterRecord* members[kPartySlotCount] = {};
    int n = 0;
    for (int s = 0; s < kPartySlotCount && s < map->partyCount; ++s) {
        if (PresentSlot(map, s)) members[n++] = &map->characters[map->roster[s]];
    }
    const CharacterRecord& caster = map->characters[cast.caster];
    // On the party each member gets half. Power 10 and magic 15 give 150 on one member and 75 each
    // on the party; the product is halved last, so 5 * 3 gives 7 and not 6.
    return CastOnParty(spell.type, spell.power * caster.baseStats[kStatMagic] / 2, members, n);
}

}  // namespace

// Every path returns 1, so the result does not tell whether a spell was cast. The order of steps
// is fixed: find the cast, check that it can be paid, settle the side, draw the boxes, then read
// the press.
int CMenuIcDX::CastSpell() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    InputState& input = *pSystem->GetInput();
    FieldCast cast{};
    if (ws.menuCursor != kCommandMagic || ws.pageState != window::kActive ||
        !window::IsShown(ws.targetState) || !FieldCastOf(map, &cast)) {
        return 1;
    }
    CharacterRecord& caster = map->characters[cast.caster];
    const MagicRecord& spell = *cast.spell;
    const bool castable = CastInField(spell.type);
    // Both costs must be covered, and having exactly the cost is enough, so the payment below
    // cannot take either value under 0 for costs that are not negative.
    const bool canPay = caster.mp >= spell.mpCost && caster.en >= spell.enCost;
    if (!castable || !canPay) {
        // The list stays drawn until a confirm takes it down.
        DrawTargetCursors(*this, map);
        return 1;
    }
    // Comes before the drawing, so the boxes already show the side chosen on this frame.
    ChooseTargetSide(input, ws, cast);
    // Needed by the return spell alone; the other spells judge each member's state themselves.
    const bool targetAlive =
        PresentSlot(map, ws.targetRow) && map->characters[map->roster[ws.targetRow]].hp >= 1;
    DrawTargetCursors(*this, map);

    // The cast; nothing more is cast while the party is on its way back.
    if (ws.pageState != window::kActive || ws.targetState != window::kActive || !ConfirmPressReady(input) ||
        g_menuLatches.returnSpellPending != 0)
        return 1;
    int sound = 0;
    if (ws.targetColumn == 1) {
        sound = CastOnWholeParty(map, cast, targetAlive);
    } else {
        // An absent target leaves the press for another one.
        if (!PresentSlot(map, ws.targetRow)) return 1;
        sound = CastOnMember(spell.type, spell.power * caster.baseStats[kStatMagic],
                             map->characters[map->roster[ws.targetRow]]);
    }
    // Marked also when the spell had no effect, so a held button does not cast again on the next
    // frame.
    MarkConfirmPress(input);
    // A spell that took effect costs its MP and EN and sounds.
    if (sound != 0) {
        caster.mp -= spell.mpCost;
        caster.en -= spell.enCost;
        // Either sound may still be playing from the cast before; both are stopped so that only
        // the new one is heard.
        pSound->StopSe(SeCure);
        pSound->StopSe(SeHeal);
        pSound->PlaySe(sound);
    }
    return 1;
}

// Does nothing until CastOnWholeParty has set the latch. It returns 1 when idle, while waiting for
// the fade and after the warp, and 0 when the destination could not be loaded.
int CMenuIcDX::RunReturnSpellWarp() {
    MapSceneEntity* map = pMapScene;
    MapHeader& header = map->mapHeader;
    if (g_menuLatches.returnSpellPending != 1) return 1;
    if (header.fadeLevel != kFadedOut) {
        // Asked for again on each frame until the screen is black; the map must not change while
        // it can still be seen.
        header.fadeOutOn = 1;
        header.fadeInOn = 0;
        map->playerControl = 0;
        return 1;
    }
    // Cleared before the check, so a destination that cannot be loaded is tried once and not on
    // each following frame.
    g_menuLatches.returnSpellPending = 0;
    // A destination that cannot be loaded keeps the party where it is: the screen comes back, the
    // spell costs nothing, and the message of the missing file has been shown once.
    if (!CanLoadScenarioSet(kReturnMap)) {
        header.fadeOutOn = 0;
        header.fadeInOn = 1;
        map->playerControl = 1;
        return 0;
    }
    // A copy, so nothing done to the latches during the map change can alter the payment below.
    const ReturnSpellCast cast = g_menuLatches.returnSpellCast;
    LeaveCurrentMap(map, pSystem);
    map->mapObjects[0].worldX = kReturnX;
    map->mapObjects[0].worldY = kReturnY;
    map->mapObjects[0].facing = kFacingDown;
    map->textureLoadPending = 0;
    map->mapId = kReturnMap;
    // Both ids name the return map, so a comparison of the two sees no change of map.
    map->previousMapId = kReturnMap;
    if (!LoadScenarioSet(kReturnMap)) return 0;
    map->ClearWindowState();
    header.fadeOutOn = 0;
    header.fadeInOn = 1;
    // The cost is taken only here, after the map has loaded. CastSpell checked that the caster
    // could pay before it set the spell going.
    if (InRange(cast.caster, 0, kCharacterCount - 1)) {
        CharacterRecord& caster = map->characters[cast.caster];
        caster.mp -= cast.mpCost;
        caster.en -= cast.enCost;
    }
    pSound->PlaySe(SeCure);
    return 1;
}

void CMenuIcDX::DrawMagicPageTexts() {
    MapSceneEntity* map = pMapScene;
    const WindowState& ws = map->windowState;
    const int c = InRange(ws.memberCursor, 0, kPartySlotCount - 1) ? map->roster[ws.memberCursor] : -1;
    // An absent member's page stays empty, and the help text is skipped along with the list.
    if (!InRange(c, 0, kCharacterCount - 1) || map->characterAbsent[c] != 0) return;
    const CharacterRecord& caster = map->characters[c];
    const int scroll = map->magicListScroll[c];
    // With 100 spells and a scroll of 30, 70 are shown; more than 87 would not fit the 29 rows of
    // 3. A scroll beyond the count makes this negative and the loop draws nothing.
    int shown = map->spellCount[c] - scroll;
    if (shown > 87) shown = 87;
    for (int k = 0; k < shown; ++k) {
        const int e = scroll + k;
        // Past the end of the list all later entries are out of range too, so the loop ends; a bad
        // spell id below only leaves its own cell blank.
        if (!InRange(e, 0, kSpellListCapacity - 1)) break;
        const int spellId = map->SpellList[c][e].spellId;
        if (!InRange(spellId, 0, kMagicCount - 1)) continue;
        const MagicRecord& spell = map->magic[spellId];
        // Entry 7 of the page lands in column 1, row 2, so its icon stands at 606, 128.
        const int column = k % 3;
        const int row = k / 3;
        const int group = SpellIconGroup(spell);
        // The name turns grey for missing MP only, while the cost number also turns grey for
        // missing EN. With 10 MP and 0 EN, a spell costing 5 MP and 1 EN has a white name and a
        // grey number.
        const uint32_t nameColour = caster.mp < spell.mpCost ? kGrey : kWhite;
        // The icons lie side by side in the texture, 16 wide, with group 0 starting at 16: group 2
        // is read from 48.
        QueueQuad(318 + 288 * column, 88 + 20 * row, 16, 16, 16 * (group + 1), 64, 16, 16, nameColour,
                  kSystemAtlasSlot);
        DrawGlyphText(LineText(map->MagicNames, spellId), LineLength(map->MagicNames, spellId),
                      338 + 288 * column, 84 + 20 * row, nameColour);
        char text[128];
        if (spell.mpCost == 0) {
            std::snprintf(text, sizeof text, "  ");
        } else {
            std::snprintf(text, sizeof text, "%2d", spell.mpCost);
        }
        const bool short_ = caster.mp < spell.mpCost || caster.en < spell.enCost;
        DrawAsciiText(text, 2, 554 + 288 * column, 83 + 20 * row, short_ ? kGrey : kWhite);
    }
    DrawHelpText(kHelpForListPage, 1, kHelpForFieldMenu);
}
