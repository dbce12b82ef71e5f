#pragma once

class System;

// The sound engine: effect voices, the music voice and their volumes.
class CXa2 {
public:
    CXa2();
    virtual ~CXa2();

    void AttachSystem();
    bool CreateEngine();
    void Release();
    // Shutdown: tells the music thread to end and waits for it (nothing to wait for when it never started).
    void JoinStreamThread();
    void PlaySe(int id);
    void StopSe(int id);
    void RestartSeVoice0();
    void RearmSeVoices();
    void ApplyBgmVolume();
    void ApplySeVolume();
    void SetBgmVolume(const int* volume);

    System* pSystem = nullptr;
};
