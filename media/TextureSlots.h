#pragma once

// Texture slots that the game draws from by number (the name lists fill them at start-up).
inline constexpr int kTitleBackdropSlot = 0;       // the title's scrolling backdrop
inline constexpr int kTitlePictureSlot = 2;        // the title's logo, entries and loading picture
inline constexpr int kEndPictureSlot = 3;          // the end picture
inline constexpr int kWindowSkinSlot = 5;          // the window frames and cursors of every menu
inline constexpr int kAsciiSheetSlot = 6;          // white ASCII characters, 16 x 32 cells
inline constexpr int kOutlinedAsciiSheetSlot = 7;  // blue-outlined ASCII characters, 16 x 32 cells
inline constexpr int kFirstMemberSheetSlot = 72;   // a character's battle sheet is this slot + its id
inline constexpr int kSystemAtlasSlot = 120;       // window parts, cursors, icons, shadows, marks
inline constexpr int kWeaponSheetSlot = 121;       // the weapons members and special foes swing
inline constexpr int kHitEffectSheetSlot = 125;    // the effects over the target of a blow
inline constexpr int kEffectSheetSlot = 129;       // the cells of the spell and item trails
inline constexpr int kPortraitSheetSlot = 131;  // the party's portraits in the field menu and the save lists
inline constexpr int kFirstObjectSheetSlot = 184;  // the map objects' walking sheets, two to a slot
inline constexpr int kFirstBackdropSlot = 280;     // the battle backdrops of groups 0..15
inline constexpr int kBackdropGroups = 16;
inline constexpr int kSpecialFoeSheetSlot = 301;    // foes drawn like party members
inline constexpr int kFirstMessageGlyphSlot = 528;  // the glyphs of the message window, one slot each
inline constexpr int kLastMessageGlyphSlot = 1327;
