#pragma once

#include <cstdint>

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;
class CXi;
class CXa2;

// The root object: owns the six long-lived objects and is reached everywhere through g_pGame.
// Its operations are spread over the files of the parts they belong to (fades, loading, scenes).
class Game {
public:
    Game();
    virtual ~Game();

    int Release();
    int Render();

    // Screen and music fades.
    void UpdateScreenFade();
    void UpdateBgmFade();

    // Loading.
    bool LoadAllData();
    bool LoadMap(const char16_t* scenarioList, const char16_t* scenarioImageList,
                 const char16_t* sharedImageList);
    // Whether every file LoadMap reads opens (the map file with sides that fit), changing nothing; the
    // first that does not is reported as LoadMap would report it.
    bool CanLoadMap(const char16_t* scenarioList, const char16_t* scenarioImageList,
                    const char16_t* sharedImageList);
    int SumExpTable(int count);

    // Character statistics.
    bool LoadCharacterBaseStats();
    void RecalcCharacters();

    // Scene drivers, one call per frame.
    int RunTitleScene();
    int RunMapScene();
    int RunEndScene();
    int RunBattleScene();

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
    CDx_Gr* pRenderer = nullptr;
    CXi* pInput = nullptr;
    CXa2* pSound = nullptr;

    // What of the title's texture loading failed last and has shown its messages (a staged step's
    // number, or -2 for the leader's sheet); -1: nothing. The title tries it again silently.
    int32_t reportedTextureFailure = -1;
};

extern Game* g_pGame;
