#pragma once

#include "media/SpriteRequest.h"

class CDx_Gr;
class System;
class MapSceneEntity;

// Hands sprite requests to the renderer's batch; built on the caller's stack, owns nothing.
class CSetVerTex {
public:
    CSetVerTex();
    virtual ~CSetVerTex();

    int Set(const SpriteRequest* request);

    CDx_Gr* pRenderer = nullptr;
    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
};
