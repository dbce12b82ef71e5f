#pragma once

// Loading of the sound list, the effects, the music stream slots and their loop points.
class CLoadSnd {
public:
    CLoadSnd();
    virtual ~CLoadSnd();

    // The sound step of the start-up data load: the sound list, the 32 effects, the 64 music
    // tracks with their loop points, the music voice and the music thread. False ends start-up.
    bool LoadAllSounds();

    // Start-up marks the 64 music stream slots closed; shutdown closes the open ones.
    void MarkStreamsClosed();
    void CloseAllStreams();
};
