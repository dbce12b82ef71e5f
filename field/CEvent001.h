#pragma once

class CXa2;
class System;
class MapSceneEntity;
class BattleSceneEntity;
struct ObjectPage;

// The event scripts of the field map: a per-frame object that copies the pointers it needs from the
// game root and keeps its progress in the world state and in per-event statics.
class CEvent001 {
public:
    CEvent001();
    virtual ~CEvent001();

    // The scenario of the current map for one frame: warps, doors, talks, chests, shops, the inn, the
    // party joining, the two questions with their battles and the ending, after the objects' pages
    // have been brought in line with the scenario's progress. 0 when the map a warp enters cannot be
    // loaded, else 1.
    int Update();

    // The talk machine of the message window, run every frame while the talk lasts; the script starts
    // a talk by setting messageState to 1. Behaves exactly as CMenuIcDX::UpdateEventTalk.
    void StartTalk(int message, int pages, int withChoice, int handOver);
    // Asks the map scene for a scripted battle; the second argument is not read.
    void StartEventBattle(int kind, int unused, int formation);
    // Ends the current map: its objects start afresh, its settings are applied again and its cells go.
    int LeaveMap();
    // The inn of the town; a night always costs 15 gold, whatever the argument says.
    void UpdateInn(int price);

    // Forgets every event in progress: what the world reset does to the scripts.
    static void ClearEventStatics();

    CXa2* pSound = nullptr;
    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;

private:
    bool Pressed(int object) const;
    ObjectPage& PageOf(int object) const;
    bool Holds(int variable, int value) const;
    bool OpenTalk(int& windowLatch, bool withQuestion);
    void AddItem(int item);
    void StartFadeOut();
    bool EnterMap(int toMap, int x, int y);

    void AdaptObjectPages();
    int UpdateWarps();
    int UpdateTownDoors();
    void UpdateTalks();
    void UpdateChests();
    void UpdateShops();
    void UpdatePartyJoining();
    void UpdateQuestions();
    void UpdateEnding();
};
