#pragma once

// The sound effects by id: effect n is entry 64 + n of the sound list. Effects 5 to 10 and 13 are the sounds
// of damage spells, chosen by the spell's attribute; the others without a name are loaded and never played.
enum SoundEffectId : int {
    SeCursor = 0,  // a window opens or closes, a choice is confirmed or cancelled
    SeInn = 1,     // the party rests at an inn
    SeBlow = 4,    // a physical blow lands in battle
    SeHeal = 14,   // hit points are restored
    SeItem = 15,   // an item is used; also the cue of scripted events
    SeCure = 16,   // a field spell cures an ailment or revives
};
