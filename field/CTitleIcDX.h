#pragma once

#include <cstdint>

#include "ui/Menu.h"

class System;
class MapSceneEntity;
class CXa2;

// The title: the loading picture, the scrolling backdrop with the logo and the New/Continue
// entries, and Continue's list of 16 save slots. A per-frame object that copies the pointers it
// needs from the game root; what lasts between frames is in WindowState and TitleLatches.
class CTitleIcDX : public Menu {
public:
    CTitleIcDX();
    ~CTitleIcDX() override;

    // The pictures of one frame.
    void Draw();
    // Input and the start of play; 0 when the starting map's scenario cannot be loaded, else 1.
    int Update();
    // The end picture over the whole screen.
    void DrawEndPicture();
    // The backdrop, the entry pulse and the end picture back to their first frame, nothing chosen: the
    // title as a fresh process shows it (a second game run in the same process starts from here).
    static void RestartAnimation();

    CXa2* pSound = nullptr;
    System* pSystem = nullptr;

private:
    void UpdateEntryWindow(bool confirm, bool loading);
    void UpdateSlotList(bool confirm, bool cancel, bool loading);
    void ChooseSlot(bool confirm, bool loading);
    int StartPlay();
    int AbandonStart();
    bool PlayerStandsOnTheMap() const;
    void MoveEntryCursor(bool confirm);
    void MoveSlotCursor(bool confirm);
    void DrawWindows();
    void RecoverFromEmptyContinue();
};

// What the title and the end picture carry from one frame to the next. No reset of the game clears the
// pictures' cycles, which run on as the process runs; RestartAnimation starts the whole record over.
struct TitleLatches {
    int32_t continueChosen;  // 1 from the moment Continue is confirmed until play starts
    int32_t entryPulse;      // the entries bob up and down between 0 and 16 pixels
    bool entryPulseFalling;
    int32_t backdropScroll;  // the backdrop scrolls 3 pixels a frame
    int32_t endSceneFrames;  // frames the end picture has run, 0..181; its last frame sets it back to 0
};
extern TitleLatches g_titleLatches;
