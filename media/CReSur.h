#pragma once

class System;
class MapSceneEntity;
class CDx_Gr;

// Texture slots: the staged load at start-up and the reloads of a map change.
class CReSur {
public:
    CReSur();
    virtual ~CReSur();

    bool Reload(int mode);
    bool ReloadLeaderSheet();
};
