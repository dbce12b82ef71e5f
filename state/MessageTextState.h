#pragma once

#include <cstdint>

// The message window's typewriter state: 14 ints, in this order. Restarting the page sets
// pageComplete and glyphCount (with the two spare ints) back to 0.
struct MessageTextState {
    int32_t pageComplete;   // 1 once the fifth line end of the page has been drawn
    int32_t markerClock;    // 0..47 clock of the page marker
    int32_t spare2;         // cleared with glyphCount, no other use
    int32_t glyphCount;     // characters of the page typed so far
    int32_t talkTarget;     // the object found by the player's last blocked-step check: the talk partner
    int32_t talkActive;     // 1 while a talk runs
    int32_t talkMessage;    // talk record shown on the current page
    int32_t helpText;       // item or spell description shown by the field menu's help text; reset to 1
    int32_t helpTextShown;  // description whose typing has started; reset to 0
    int32_t spare9;         // cleared with glyphCount, no other use
    int32_t instantPage;    // 1 = show the page whole at once; cleared when a page completes
    int32_t pagesLeft;      // pages of the running talk still to show, counting the one on screen
    int32_t glyphWidth;     // horizontal advance and drawn size of a character: 25
    int32_t lineHeight;     // line advance and drawn height of a character: 25
};
