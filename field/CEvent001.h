#pragma once

class CXa2;
class System;
class MapSceneEntity;
class BattleSceneEntity;

// The event scripts of the field map: a per-frame object that copies the pointers it needs from the
// game root and keeps its progress in the world state and in per-event statics.
class CEvent001 {
public:
    CEvent001();
    virtual ~CEvent001();

    // The talk machine of the message window, run every frame while the talk lasts; the script starts
    // a talk by setting messageState to 1. Behaves exactly as CMenuIcDX::UpdateEventTalk.
    void StartTalk(int message, int pages, int withChoice, int handOver);

    CXa2* pSound = nullptr;
    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
};
