#include "media/CLoadSnd.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/COggVStm.h"
#include "media/CWaveReader.h"
#include "media/CXa2.h"
#include "media/ParallelTasks.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"

namespace {

constexpr int kTracks = kMusicTracks;
constexpr int kEffects = 32;
constexpr int kFirstEffectEntry = 64;
// Sounds prepared ahead take a few cores only: the window and the drawing device are made meanwhile,
// and more threads would slow those more than they speed the sounds. The sound step, which waits for
// them, takes every core there is.
constexpr int kThreadsAhead = 4;
constexpr int kThreadsWaitedFor = std::numeric_limits<int>::max();

bool readWholeFile(const char16_t* path, std::vector<uint8_t>* bytes) {
    std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes->clear();
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes->insert(bytes->end(), block, block + got);
    }
    std::fclose(file);
    return true;
}

std::u16string dataPath(const std::u16string& dataRoot, const char16_t* name) {
    return dataRoot + name;
}

std::u16string soundListPath(const std::u16string& dataRoot, int mode) {
    return dataPath(dataRoot, mode == 1 ? u"wav\\wav_0000.txt" : u"ogg\\ogg_0000.txt");
}

// Lines of a text file in UTF-16 (with its byte-order mark), UTF-8 or plain bytes, without their line ends.
std::vector<std::u16string> textLines(const uint8_t* bytes, unsigned long size) {
    std::u16string text;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        for (unsigned long i = 2; i + 1 < size; i += 2) {
            text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        }
    } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes) + 3, size - 3));
    } else {
        for (unsigned long i = 0; i < size; ++i) {
            text += static_cast<char16_t>(bytes[i]);
        }
    }
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// "Key=%u": the key, blanks, then decimal digits; anything else does not match.
bool parseValue(const std::u16string& line, std::u16string_view key, uint32_t* value) {
    if (line.compare(0, key.size(), key) != 0) {
        return false;
    }
    size_t i = key.size();
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) {
        ++i;
    }
    if (i < line.size() && line[i] == u'+') {
        ++i;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < line.size() && line[i] >= u'0' && line[i] <= u'9'; ++i, ++digits) {
        v = v * 10 + static_cast<uint64_t>(line[i] - u'0');
        if (v > UINT32_MAX) {
            v = UINT32_MAX;
        }
    }
    if (digits == 0) {
        return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

LoopPoints ParseLoopPoints(const uint8_t* bytes, unsigned long size) {
    LoopPoints points;
    const std::vector<std::u16string> lines = textLines(bytes, size);
    size_t i = 0;
    auto skipComments = [&] {
        while (i < lines.size() && !lines[i].empty() && lines[i][0] == u';') {
            ++i;
        }
    };
    skipComments();
    if (i >= lines.size()) {
        return points;
    }
    parseValue(lines[i++], u"LoopStart=", &points.start);
    ++i;  // the line after the loop start is passed over
    skipComments();
    if (i >= lines.size()) {
        return points;
    }
    parseValue(lines[i], u"LoopLength=", &points.length);
    return points;
}

CLoadSnd::CLoadSnd()
    : pSound(g_pGame ? g_pGame->pSound : nullptr), pSystem(g_pGame ? g_pGame->pSystem : nullptr) {}
CLoadSnd::~CLoadSnd() = default;

bool CLoadSnd::LoadLoopPoints(const char16_t* path, int track) {
    std::vector<uint8_t> bytes;
    const bool read = readWholeFile(path, &bytes);
    return StoreLoopPoints(path, track, read ? &bytes : nullptr);
}

bool CLoadSnd::StoreLoopPoints(const char16_t* path, int track, const std::vector<uint8_t>* bytes) {
    if (bytes == nullptr) {
        ShowPathMessage(path, u"ファイルが見つかりません");
        return false;
    }
    if (track < 0 || track >= kTracks || pSystem == nullptr) {
        return false;
    }
    const LoopPoints points = ParseLoopPoints(bytes->data(), static_cast<unsigned long>(bytes->size()));
    RuntimeState* rt = pSystem->GetRuntimeState();
    rt->loopStart[track] = static_cast<int32_t>(points.start);
    rt->loopLength[track] = static_cast<int32_t>(points.length);
    return true;
}

bool CLoadSnd::LoadSe(const char16_t* path, int mode, int id) {
    if (mode == 1) {
        return pSound->LoadSeWave(path, id);
    }
    if (mode == 2) {
        return pSound->LoadSeOgg(path, id);
    }
    return true;
}

bool CLoadSnd::CreateStreamVoice() {
    return pSound->CreateStreamVoice();
}

bool CLoadSnd::StartStreamThread() {
    return pSound->StartStreamThread();
}

bool CLoadSnd::OpenBgmWave(const char16_t* path, int track) {
    if (track < 0 || track >= kTracks) {
        return false;
    }
    CWaveReader& reader = g_waveStreams[track];
    lastResult = reader.Open(path) ? 0 : -1;
    if (lastResult != 0) {
        platform::ShowMessage(u"Error", u"WAVEファイルを開くのに失敗");
        return false;
    }
    reader.Seek(0);
    return true;
}

void CLoadSnd::CloseBgmWave(int track) {
    if (track >= 0 && track < kTracks) {
        g_waveStreams[track].Close();
    }
}

// Everything the sound step reads and decodes before it stores anything: the effects (Ogg Vorbis
// mode), each distinct music file once (Ogg Vorbis mode) and the loop-point files, made on several
// threads. Nothing here is shown or stored; the step takes the results in its own order, so every
// message, failure and slot is the one of loading the sounds one after the other.
struct CLoadSnd::PreparedSounds {
    CXa2::DecodedSe effects[kEffects];
    std::vector<OpenedMusicFile> musicFiles;  // one for each distinct file
    int fileOfTrack[kTracks] = {};            // the entry of musicFiles that track f plays
    std::vector<uint8_t> loopFiles[kTracks];
    bool loopFileRead[kTracks] = {};
};

std::unique_ptr<CLoadSnd::PreparedSounds> CLoadSnd::PrepareSounds(const std::u16string& dataRoot, int mode,
                                                                  const FileNameTable& names, int threads) {
    auto prepared = std::make_unique<PreparedSounds>();
    std::vector<std::u16string> musicPaths;
    std::map<std::u16string, int> fileOf;
    for (int f = 0; f < kTracks; ++f) {
        const std::u16string path = dataPath(dataRoot, names[f]);
        const auto [at, added] = fileOf.emplace(path, static_cast<int>(musicPaths.size()));
        if (added) musicPaths.push_back(path);
        prepared->fileOfTrack[f] = at->second;
    }
    const bool ogg = mode == 2;
    const int effects = ogg ? kEffects : 0;
    const int files = ogg ? static_cast<int>(musicPaths.size()) : 0;
    prepared->musicFiles.resize(static_cast<size_t>(files));
    const int tasks = effects + files + kTracks;
    RunParallelTasks(tasks, std::min(threads, ParallelThreadsFor(tasks)), [&](int task) {
        if (task < effects) {
            const std::u16string path = dataPath(dataRoot, names[kFirstEffectEntry + task]);
            prepared->effects[task] = CXa2::DecodeSeOgg(path.c_str());
        } else if (task < effects + files) {
            const int file = task - effects;
            prepared->musicFiles[static_cast<size_t>(file)] =
                OpenMusicFile(musicPaths[static_cast<size_t>(file)].c_str());
        } else {
            const int f = task - effects - files;
            const std::u16string path = dataPath(dataRoot, names[f]) + u".sli";
            prepared->loopFileRead[f] = readWholeFile(path.c_str(), &prepared->loopFiles[f]);
        }
    });
    return prepared;
}

bool CLoadSnd::LoadAllSounds() {
    if (pSound == nullptr || !pSound->SoundOn()) {
        return true;
    }
    const int mode = pSystem->GetRuntimeState()->soundMode.load();
    const std::u16string dataRoot(pSystem->GetRuntimeState()->dataRoot);
    const std::u16string listPath = soundListPath(dataRoot, mode);
    // Entries 0..63 of the sound list name the music tracks, 64..95 the sound effects.
    if (!CLoadFile().LoadSoundFileList(listPath.c_str())) {
        return false;
    }
    const FileNameTable& names = g_pGame->pMapScene->SoundFileNames;
    std::unique_ptr<PreparedSounds> prepared = TakeSoundsAhead(dataRoot, mode, names);
    if (prepared == nullptr) prepared = PrepareSounds(dataRoot, mode, names, kThreadsWaitedFor);
    for (int g = 0; g < kEffects; ++g) {
        const std::u16string path = dataPath(dataRoot, names[kFirstEffectEntry + g]);
        const bool loaded = mode == 2 ? pSound->StoreSeOgg(g, std::move(prepared->effects[g]))
                                      : LoadSe(path.c_str(), mode, g);
        if (!loaded) {
            return false;
        }
    }
    RuntimeState* rt = pSystem->GetRuntimeState();
    COggVStm ogg;
    for (int f = 0; f < kTracks; ++f) {
        const std::u16string path = dataPath(dataRoot, names[f]);
        // Tracks that name the same file share it, each with its own place in it.
        const bool opened =
            mode == 1 ? OpenBgmWave(path.c_str(), f)
                      : ogg.Attach(prepared->musicFiles[static_cast<size_t>(prepared->fileOfTrack[f])], f);
        if (!opened) {
            return false;
        }
        const std::u16string loopPath = path + u".sli";
        if (!StoreLoopPoints(loopPath.c_str(), f,
                             prepared->loopFileRead[f] ? &prepared->loopFiles[f] : nullptr)) {
            return false;
        }
        const auto loopStart = static_cast<uint32_t>(rt->loopStart[f].load());
        const auto loopLength = static_cast<uint32_t>(rt->loopLength[f].load());
        if (mode == 1) {
            // The track plays from its first sample byte, counting down to its loop end.
            if (!g_waveStreams[f].RewindToLoopEnd(loopStart, loopLength)) {
                platform::ShowMessage(u"Error", u"WAVEファイルを開くのに失敗");
                return false;
            }
        } else {
            g_oggStreams[f].Rewind();
        }
    }
    if (!CreateStreamVoice()) {
        return false;
    }
    return StartStreamThread();
}

void CLoadSnd::MarkStreamsClosed() {
    for (OggStreamSlot& slot : g_oggStreams) {
        slot.ClearOpen();
    }
}

void CLoadSnd::CloseAllStreams() {
    COggVStm ogg;
    for (int t = 0; t < kTracks; ++t) {
        g_waveStreams[t].Close();
        ogg.CloseStream(t);
    }
}

namespace {

// The sounds prepared ahead, with what they were prepared from; `prepared` is null when the list could
// not be read. Shared by the thread that prepares them and the sound step that takes them.
struct SoundsAhead {
    std::u16string dataRoot;
    int mode = 0;
    FileNameTable names{};
    std::unique_ptr<CLoadSnd::PreparedSounds> prepared;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
};

// The preparation started last and not yet taken. Never destroyed: a thread still preparing when the
// program ends holds its own share.
std::mutex& AheadLock() {
    static auto* const lock = new std::mutex;
    return *lock;
}
std::shared_ptr<SoundsAhead>& PendingAhead() {
    static auto* const pending = new std::shared_ptr<SoundsAhead>;
    return *pending;
}

}  // namespace

void CLoadSnd::PrepareSoundsAhead(const std::u16string& dataRoot, int mode) {
    if (mode != 1 && mode != 2) return;
    auto ahead = std::make_shared<SoundsAhead>();
    ahead->dataRoot = dataRoot;
    ahead->mode = mode;
    try {
        std::thread([ahead] {
            const bool listed = CLoadFile::PeekSoundFileList(
                soundListPath(ahead->dataRoot, ahead->mode).c_str(), ahead->names);
            auto prepared =
                listed ? PrepareSounds(ahead->dataRoot, ahead->mode, ahead->names, kThreadsAhead) : nullptr;
            std::lock_guard<std::mutex> held(ahead->lock);
            ahead->prepared = std::move(prepared);
            ahead->done = true;
            ahead->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return;  // the sound step prepares them itself
    }
    std::lock_guard<std::mutex> held(AheadLock());
    PendingAhead() = std::move(ahead);
}

void CLoadSnd::DropSoundsAhead() {
    std::lock_guard<std::mutex> held(AheadLock());
    PendingAhead() = nullptr;  // the thread frees them once it has finished
}

std::unique_ptr<CLoadSnd::PreparedSounds> CLoadSnd::TakeSoundsAhead(const std::u16string& dataRoot, int mode,
                                                                    const FileNameTable& names) {
    std::shared_ptr<SoundsAhead> ahead;
    {
        std::lock_guard<std::mutex> held(AheadLock());
        ahead = std::exchange(PendingAhead(), nullptr);
    }
    if (ahead == nullptr) return nullptr;
    std::unique_lock<std::mutex> held(ahead->lock);
    ahead->finished.wait(held, [&] { return ahead->done; });
    const bool same = ahead->dataRoot == dataRoot && ahead->mode == mode &&
                      std::memcmp(ahead->names, names, sizeof(FileNameTable)) == 0;
    return same ? std::move(ahead->prepared) : nullptr;
}
