#pragma once

class System;

// Keyboard and pad reader: rebuilds the held direction and button bits once per frame.
class CXi {
public:
    CXi();
    virtual ~CXi();

    void AttachSystem();
    void Update();
    void PollPads();

    System* pSystem = nullptr;
};
