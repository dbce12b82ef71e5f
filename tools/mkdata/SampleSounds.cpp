/*
 * Notes are composed as short strings, turned into lists of timed notes, rendered into stereo
 * buffers through the synth helpers, and written out as Ogg Vorbis files with their text
 * companions. Each song function fills a Song, and renderSong turns it into one buffer plus loop
 * points. Effects skip the Song stage and layer tones and filtered noise straight into a buffer of
 * fixed length. WriteSampleSounds writes the sound list first, then packs each remaining sound
 * into a job that owns its inputs. Worker threads draw these jobs from a shared counter, and the
 * function succeeds only if every job did.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/mkdata/SampleData.h"
#include "tools/mkdata/Synth.h"

// The sample sounds: the sound list "ogg\ogg_0000.txt", the music tracks with their ".sli" loop points and
// the 32 sound effects. Everything is synthesised here, so the same bytes come out on every run.

using synth::Instrument;
using synth::Note;
using synth::Stereo;

namespace {

// The size of the track part of the sound list. A song's track number indexes an array of this
// size, so it must stay below 64.
constexpr int kTracks = 64;
constexpr int kEffects = 32;
constexpr float kMusicQuality = 0.3f;
constexpr float kEffectQuality = 0.3f;

// ---------------------------------------------------------------------------------------------------------------
// Music

struct Song {
    // Used both as the position in the sound list and as the number in the file name. Track 0 is
    // the one the entries without a song of their own fall back to.
    int track = 0;
    double bpm = 120;
    // A bar is four beats throughout. An intro of 0 bars is allowed and puts the loop start at
    // frame 0.
    int introBars = 1;
    // The chord rows and melodies of a song have to fill this many bars; a shorter layer leaves
    // the end of the loop without it, and a longer one folds back onto the loop's start in
    // renderSong.
    int loopBars = 8;
    std::vector<Note> intro;  // beats from the start of the intro
    std::vector<Note> loop;   // beats from the start of the loop
    // The echo delay is given in beats, so it follows the tempo: 0.75 beats at 144 bpm is about
    // 0.31 seconds. Only the loop gets the echo.
    double echoBeats = 0.75;
    float echoFeedback = 0.3f;
    float echoMix = 0.22f;
};

void append(std::vector<Note>& to, const std::vector<Note>& notes) {
    to.insert(to.end(), notes.begin(), notes.end());
}

// One chord per bar. Steps of a sixteenth: a digit plays that chord tone (0 root, 1 third, 2 fifth, 3 the
// root an octave up), '-' holds the previous note, anything else rests.
std::vector<Note> pattern(const std::vector<std::string>& chords, int octave, const std::string& steps,
                          Instrument instrument, float velocity, float pan, double startBeat = 0) {
    // A string shorter than 16 steps leaves the rest of the bar silent, and steps past the
    // sixteenth start no notes. The same string is played again for each chord, so only the
    // pitches change from bar to bar.
    std::vector<Note> notes;
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const std::vector<int> chord = synth::Chord(chords[bar], octave);
        for (size_t i = 0; i < steps.size() && i < 16; ++i) {
            const char c = steps[i];
            // A '-' gets here too and is skipped, because the note before it has already counted
            // it into its length. At the start of a bar it is simply a rest, as no note is held
            // across the bar line.
            if (c < '0' || c > '3') {
                continue;
            }
            size_t hold = 1;
            while (i + hold < steps.size() && steps[i + hold] == '-') {
                ++hold;
            }
            // Worked example: in "0-0-3-0-..." the '3' at step 4 of the second bar has hold 2, so
            // it starts at beat 1 * 4 + 4 * 0.25 = 5 and lasts 2 * 0.25 * 0.9 = 0.45 beats. The
            // factor 0.9 leaves a small gap, so that repeated notes are struck apart instead of
            // running together.
            const int index = c - '0';
            Note n;
            n.beat = startBeat + static_cast<double>(bar) * 4.0 + static_cast<double>(i) * 0.25;
            n.length = static_cast<double>(hold) * 0.25 * 0.9;
            // The remainder lets a chord of fewer than three tones wrap round to its lower ones;
            // the chord must have at least one tone. Tones beyond the third are not reachable from
            // a step string.
            n.midi = index == 3 ? chord[0] + 12 : chord[static_cast<size_t>(index) % chord.size()];
            n.instrument = instrument;
            n.velocity = velocity;
            n.pan = pan;
            notes.push_back(n);
        }
    }
    return notes;
}

// Whole-bar chords.
std::vector<Note> chords(const std::vector<std::string>& names, int octave, Instrument instrument,
                         float velocity, double barsPerChord = 1.0) {
    // With barsPerChord at 2, four chords start at beats 0, 8, 16 and 24 and last 7.6 beats each,
    // which fills an eight-bar loop.
    std::vector<Note> notes;
    for (size_t bar = 0; bar < names.size(); ++bar) {
        const std::vector<int> chord = synth::Chord(names[bar], octave);
        // At most three tones are used, spread over the stereo field at pans -0.4, 0 and 0.4. A
        // fourth chord tone would be dropped.
        for (size_t k = 0; k < chord.size() && k < 3; ++k) {
            Note n;
            n.beat = static_cast<double>(bar) * 4.0 * barsPerChord;
            n.length = 4.0 * barsPerChord * 0.95;
            n.midi = chord[k];
            n.instrument = instrument;
            n.velocity = velocity;
            n.pan = (static_cast<float>(k) - 1.0f) * 0.4f;
            notes.push_back(n);
        }
    }
    return notes;
}

// The closing bar replaces the last copy and is not added after it, so the result always has count
// bars. A count of at least 1 is needed when a closing bar is given.
std::vector<std::string> repeat(const std::string& bar, int count, const std::string& last = "") {
    std::vector<std::string> bars(static_cast<size_t>(count), bar);
    if (!last.empty()) {
        bars.back() = last;
    }
    return bars;
}

// Track 4: the battle of random encounters. A minor, driving.
Song battleSong() {
    Song s;
    s.track = 4;
    s.bpm = 144;
    // Eight chords for the default eight loop bars. Each melody row below adds up to four beats,
    // so row n sounds over chord n; keep both in step when editing.
    const std::vector<std::string> prog = {"Am", "F", "G", "E", "Am", "F", "G", "E7"};
    append(s.loop, synth::Melody("E5:1 A5:1 G5:0.5 F5:0.5 E5:1 "
                                 "F5:1.5 E5:0.5 D5:1 C5:1 "
                                 "D5:1 G5:1 F5:0.5 E5:0.5 D5:1 "
                                 "E5:2 B4:1 G#4:1 "
                                 "A4:0.5 C5:0.5 E5:0.5 A5:0.5 G5:1 E5:1 "
                                 "F5:1 A5:1 G5:0.5 F5:0.5 E5:1 "
                                 "D5:1.5 E5:0.5 F5:1 D5:1 "
                                 "E5:2 G#4:1 B4:1",
                                 Instrument::Lead, 0.5f, 0.1f));
    append(s.loop, pattern(prog, 2, "0-0-3-0-0-0-3-2-", Instrument::Bass, 0.7f, 0.0f));
    append(s.loop, pattern(prog, 4, "0.1.2.1.0.1.2.1.", Instrument::Square, 0.14f, -0.45f));
    append(s.loop, chords(prog, 3, Instrument::Pad, 0.16f));
    append(s.loop, synth::Drums(repeat("k.h.s.h.k.k.s.h.", 8, "k.h.s.h.k.s.ssts"), 0.55f));
    // The intro lies in a list of its own with beats counted from 0 again, and its single chord
    // matches the default of one intro bar.
    append(s.intro, pattern({"E"}, 2, "0-0-0-0-0-0-0-3-", Instrument::Bass, 0.7f, 0.0f));
    append(s.intro, pattern({"E"}, 4, "0.1.2.3.0.1.2.3.", Instrument::Square, 0.16f, -0.45f));
    append(s.intro, synth::Drums({"k...t.t.t.t.ssss"}, 0.55f));
    return s;
}

// Track 2: a scripted battle. D minor, fast.
Song eventBattleSong() {
    Song s;
    s.track = 2;
    s.bpm = 156;
    const std::vector<std::string> prog = {"Dm", "Bb", "C", "A", "Dm", "Bb", "Gm", "A"};
    append(s.loop, synth::Melody("D5:0.5 F5:0.5 A5:1 G5:0.5 F5:0.5 E5:0.5 F5:0.5 "
                                 "D5:1.5 F5:0.5 Bb5:1 A5:1 "
                                 "G5:0.5 E5:0.5 C5:1 E5:0.5 G5:0.5 C6:1 "
                                 "A5:2 C#5:1 E5:1 "
                                 "F5:0.5 E5:0.5 D5:1 A4:1 D5:1 "
                                 "F5:1 E5:0.5 D5:0.5 Bb4:2 "
                                 "G4:0.5 Bb4:0.5 D5:1 G5:1 F5:1 "
                                 "E5:1 C#5:1 A4:2",
                                 Instrument::Square, 0.42f, 0.15f));
    // This line is 48 beats long in a loop of 32. After the 16-beat rest, D4 to C#4 fill bars 5 to
    // 8; the last four notes start at beats 32 to 44, and the remainder taken in renderSong places
    // them at beats 0 to 12, under bars 1 to 4.
    append(s.loop,
           synth::Melody("r:16 D4:4 F4:4 E4:4 C#4:4 F4:4 D4:4 Bb3:4 A3:4", Instrument::Pad, 0.2f, -0.3f));
    append(s.loop, pattern(prog, 2, "0.00.0003.00.300", Instrument::Bass, 0.65f, 0.0f));
    append(s.loop, pattern(prog, 5, "0.2.1.2.0.2.1.2.", Instrument::Pluck, 0.18f, -0.5f));
    append(s.loop, synth::Drums(repeat("k.h.skh.k.hks.h.", 8, "k.s.skh.s.ssttts"), 0.55f));
    append(s.intro, pattern({"Dm"}, 2, "0000000000003333", Instrument::Bass, 0.6f, 0.0f));
    append(s.intro, synth::Melody("A4:1 D5:1 F5:1 A5:1", Instrument::Square, 0.35f, 0.15f));
    append(s.intro, synth::Drums({"t...t...t.t.tttt"}, 0.5f));
    return s;
}

// Track 3: the other scripted battle. C minor, heavy and slower.
Song bossBattleSong() {
    Song s;
    s.track = 3;
    s.bpm = 126;
    s.echoBeats = 0.5;
    const std::vector<std::string> prog = {"Cm", "Ab", "Bb", "G", "Cm", "Ab", "Fm", "G"};
    append(s.loop, synth::Melody("C5:1.5 D5:0.5 Eb5:1 G5:1 "
                                 "Ab5:2 G5:1 F5:1 "
                                 "F5:1.5 Eb5:0.5 D5:1 Bb4:1 "
                                 "B4:2 D5:1 G5:1 "
                                 "G5:1.5 Ab5:0.5 G5:1 Eb5:1 "
                                 "C6:2 Bb5:1 Ab5:1 "
                                 "Ab5:1 G5:1 F5:1 Eb5:1 "
                                 "D5:2 B4:2",
                                 Instrument::Lead, 0.45f, 0.1f));
    append(s.loop, chords(prog, 3, Instrument::Pad, 0.24f));
    // The bass is an octave below that of the other songs' step patterns, and its first note is
    // held for a whole beat (four steps).
    append(s.loop, pattern(prog, 1, "0---0-0-3---0-2-", Instrument::Bass, 0.8f, 0.0f));
    append(s.loop, pattern(prog, 5, "0.1.2.1.3.2.1.2.", Instrument::Bell, 0.12f, -0.4f));
    append(s.loop, synth::Drums(repeat("k...s..kk.k.s...", 8, "k...s..kk.k.tttt"), 0.6f));
    append(s.intro, pattern({"G"}, 1, "0---------------", Instrument::Bass, 0.8f, 0.0f));
    append(s.intro, chords({"G"}, 3, Instrument::Pad, 0.24f));
    append(s.intro, synth::Drums({"k.......t.t.tttt"}, 0.6f));
    return s;
}

// Track 5: the dungeons with encounters. E minor, walking pace.
Song dungeonSong() {
    Song s;
    s.track = 5;
    s.bpm = 104;
    const std::vector<std::string> prog = {"Em", "C", "D", "Bm", "Em", "C", "Am", "B7"};
    append(s.loop, synth::Melody("B4:1 E5:1 G5:1 F#5:0.5 E5:0.5 "
                                 "E5:1.5 D5:0.5 C5:1 E5:1 "
                                 "D5:1 F#5:1 A5:1.5 G5:0.5 "
                                 "F#5:3 r:1 "
                                 "G5:1 F#5:0.5 E5:0.5 B5:2 "
                                 "A5:1 G5:1 E5:1 C5:1 "
                                 "C5:1 E5:1 A5:1 G5:1 "
                                 "F#5:2 D#5:2",
                                 Instrument::Flute, 0.4f, 0.15f));
    append(s.loop, pattern(prog, 4, "0.1.2.1.3.1.2.1.", Instrument::Pluck, 0.3f, -0.35f));
    append(s.loop, pattern(prog, 2, "0-------2-------", Instrument::Bass, 0.6f, 0.0f));
    append(s.loop, chords(prog, 3, Instrument::Pad, 0.1f));
    // No closing bar is given, so all eight bars are alike and the drums do not mark the point
    // where the loop turns over.
    append(s.loop, synth::Drums(repeat("k...h...k.k.h...", 8), 0.35f));
    append(s.intro, pattern({"Em"}, 4, "0.1.2.1.3.1.2.1.", Instrument::Pluck, 0.3f, -0.35f));
    append(s.intro, pattern({"Em"}, 2, "0---------------", Instrument::Bass, 0.5f, 0.0f));
    return s;
}

// Track 6: towns and other safe maps. F major, calm.
Song townSong() {
    Song s;
    s.track = 6;
    s.bpm = 92;
    s.echoBeats = 1.0;
    const std::vector<std::string> prog = {"F", "Dm", "Bb", "C", "F", "Am", "Bb", "C"};
    append(s.loop, synth::Melody("A5:1 C6:1 A5:1 F5:1 "
                                 "D5:1 F5:1 A5:2 "
                                 "Bb5:1 A5:0.5 G5:0.5 F5:1 D5:1 "
                                 "E5:1 G5:1 C6:2 "
                                 "C6:1 A5:1 F5:1 A5:1 "
                                 "E5:1 A5:1 C6:2 "
                                 "D6:1 C6:0.5 Bb5:0.5 A5:1 G5:1 "
                                 "G5:1 E5:1 C5:2",
                                 Instrument::Bell, 0.3f, 0.1f));
    append(s.loop, chords(prog, 4, Instrument::Organ, 0.14f));
    append(s.loop, pattern(prog, 2, "0...2...3...2...", Instrument::Bass, 0.5f, 0.0f));
    append(s.loop, pattern(prog, 4, "..1.2...1.2.3...", Instrument::Pluck, 0.16f, -0.4f));
    append(s.loop, synth::Drums(repeat("..h...h...h...h.", 8), 0.3f));
    append(s.intro, pattern({"F"}, 4, "0.1.2.3.2.1.2.3.", Instrument::Pluck, 0.25f, -0.2f));
    return s;
}

// Track 11: the deep dungeons. C# minor, slow and dark.
Song deepDungeonSong() {
    Song s;
    s.track = 11;
    s.bpm = 72;
    s.echoBeats = 1.5;
    s.echoFeedback = 0.45f;
    s.echoMix = 0.3f;
    const std::vector<std::string> prog = {"C#m", "A", "F#m", "G#"};
    // Only four chords, so each is held for two bars to reach the eight bars of the loop. The bass
    // notes of 8 beats below change together with them.
    append(s.loop, chords(prog, 3, Instrument::Pad, 0.3f, 2.0));
    append(s.loop, synth::Melody("C#2:8 A1:8 F#1:8 G#1:8", Instrument::Bass, 0.55f, 0.0f));
    append(s.loop, synth::Melody("G#5:2 r:2 E5:1 r:1 C#5:2 r:2 A5:2 E5:3 r:1 "
                                 "r:1 F#5:1 A5:2 C#6:2 r:2 G#5:2 B5:1 r:1 G#5:1 r:3",
                                 Instrument::Bell, 0.26f, 0.3f));
    append(s.loop, synth::Drums(repeat("t.......t.t.....", 8), 0.22f));
    append(s.intro, synth::Melody("C#2:4", Instrument::Bass, 0.5f, 0.0f));
    append(s.intro, chords({"C#m"}, 3, Instrument::Pad, 0.25f));
    return s;
}

// The track every other list entry names: a short, quiet chord loop without intro.
Song sharedSong() {
    Song s;
    s.track = 0;
    s.bpm = 96;
    s.introBars = 0;
    // Two bars hold the two chords and the eight beats of melody: at 96 bpm the loop is 8 * 60 /
    // 96 = 5 seconds long.
    s.loopBars = 2;
    append(s.loop, chords({"C", "G"}, 4, Instrument::Organ, 0.15f));
    append(s.loop, synth::Melody("C5:2 E5:2 D5:2 B4:2", Instrument::Bell, 0.2f, 0.2f));
    return s;
}

// Both loop values count sample frames, not bytes or seconds. The audio is longer than loopStart +
// loopLength, because of the tail that follows the loop.
struct RenderedTrack {
    Stereo audio;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
};

// Intro, then the loop, then half a second of the loop's start again: a read that runs a little past the
// loop end still hears the music go on.
RenderedTrack renderSong(const Song& s) {
    // At 144 bpm a beat lasts 60 / 144 = 0.417 seconds, so one intro bar takes 1.67 seconds and
    // eight loop bars 13.33. The value stays fractional, and each position is rounded on its own,
    // so rounding errors do not add up over the song.
    const double framesPerBeat = 60.0 / s.bpm * synth::kRate;
    const auto introFrames = static_cast<size_t>(std::lround(s.introBars * 4 * framesPerBeat));
    const auto loopFrames = static_cast<size_t>(std::lround(s.loopBars * 4 * framesPerBeat));
    const size_t tailFrames = synth::kRate / 2;

    // Intro and loop are rendered into separate buffers, since their notes are treated differently
    // at the end: here the wrap length is 0 and the notes stop with the buffer.
    Stereo intro(introFrames);
    for (const Note& n : s.intro) {
        synth::RenderNote(intro, n, framesPerBeat,
                          {static_cast<size_t>(std::lround(n.beat * framesPerBeat)), 0, 0});
    }
    Stereo loop(loopFrames);
    // The remainder keeps every start inside the buffer, also for a note written at or past the
    // end of the loop. It needs a loop of at least one frame, so loopBars may not be 0.
    for (const Note& n : s.loop) {
        // Notes still ringing at the loop end sound on at its start.
        synth::RenderNote(
            loop, n, framesPerBeat,
            {static_cast<size_t>(std::lround(n.beat * framesPerBeat)) % loopFrames, 0, loopFrames});
    }
    // The echo runs round the loop as well, so repeats of the last notes are heard at the loop
    // start. It has to come before the copying below, or the tail would not match the start of the
    // loop.
    synth::CircularEcho(loop, 0, loopFrames, static_cast<size_t>(std::lround(s.echoBeats * framesPerBeat)),
                        s.echoFeedback, s.echoMix);

    // The intro's own tails end with the intro: the loop start is heard again on every repeat, so nothing of
    // the intro may sound there.
    const size_t fade = std::min<size_t>(introFrames, synth::kRate / 50);
    RenderedTrack out;
    out.audio.Resize(introFrames + loopFrames + tailFrames);
    for (size_t i = 0; i < introFrames + loopFrames + tailFrames; ++i) {
        if (i < introFrames) {
            // The fade covers the last 20 milliseconds: the gain is 1 at the frame introFrames -
            // fade and falls to 1 / fade at the last intro frame. Without an intro fade is 0, but
            // then this branch is never entered and nothing is divided by it.
            const float gain = i + fade >= introFrames ? static_cast<float>(introFrames - i) / fade : 1.0f;
            out.audio.left[i] = intro.left[i] * gain;
            out.audio.right[i] = intro.right[i] * gain;
        } else {
            // At i = introFrames + loopFrames the remainder is 0 again, so the half-second tail
            // continues the loop from its first frame without a seam.
            const size_t l = (i - introFrames) % loopFrames;
            out.audio.left[i] = loop.left[l];
            out.audio.right[i] = loop.right[l];
        }
    }
    // Done on the joined track and not on its parts, so that intro, loop and tail are fitted
    // together and no step in volume arises where they meet.
    synth::FitLoudness(out.audio, 0.17f);
    out.loopStart = static_cast<uint32_t>(introFrames);
    out.loopLength = static_cast<uint32_t>(loopFrames);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Sound effects (one beat = one second while rendering them)

Stereo frames(double seconds) {
    // The length is fixed here, and the drawing helpers do not extend the buffer. An effect must
    // therefore reserve room for its last sound and the time it rings.
    return Stereo(static_cast<size_t>(seconds * synth::kRate));
}

// Passing the sample rate as frames per beat makes a beat one second long, so the same note
// renderer serves music and effects. The zeros turn wrapping off.
void put(Stereo& out, Instrument instrument, double at, double length, int midi, float velocity,
         float pan = 0) {
    Note n;
    n.beat = at;
    n.length = length;
    n.midi = midi;
    n.instrument = instrument;
    n.velocity = velocity;
    n.pan = pan;
    synth::RenderNote(out, n, synth::kRate, {static_cast<size_t>(at * synth::kRate), 0, 0});
}

// A tone gliding from one frequency to another, with an attack and an exponential decay.
void glide(Stereo& out, double at, double seconds, double hzFrom, double hzTo, float volume, double decay,
           bool square = false, float pan = 0) {
    // Several calls can overlap, because samples are added to what the buffer already holds. A
    // glide that runs past the end of the buffer is cut off there.
    const auto start = static_cast<size_t>(at * synth::kRate);
    const auto count = static_cast<size_t>(seconds * synth::kRate);
    double phase = 0;
    // The factor is a quarter of pi, so pan -1 gives gains 1 and 0, pan 0 gives 0.707 on both
    // sides and pan 1 gives 0 and 1. The squares sum to 1, which keeps the power equal at every
    // position.
    const float gl = std::cos((pan + 1.0f) * 0.785398f), gr = std::sin((pan + 1.0f) * 0.785398f);
    for (size_t i = 0; i < count && start + i < out.Frames(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        // The frequency changes by equal ratios in equal times, which the ear hears as an even
        // glide: from 1000 to 4000 Hz it passes 2000 Hz halfway. Both ends must be above 0.
        const double hz = hzFrom * std::pow(hzTo / hzFrom, t / seconds);
        // The phase is summed frame by frame, in cycles. Computing it as frequency times elapsed
        // time would give the wrong pitch while the frequency is moving.
        phase += hz / synth::kRate;
        double v = std::sin(2 * 3.14159265358979 * phase);
        if (square) {
            // A square wave has more power than a sine of the same peak, so its level is lowered:
            // 0.6 against the sine's effective value of about 0.71.
            v = v >= 0 ? 0.6 : -0.6;
        }
        // Three factors: a rise over 4 milliseconds, the decay, and a ramp down over the last 10
        // milliseconds. The two ramps prevent clicks where the tone starts and ends.
        const double env =
            std::min(1.0, t / 0.004) * std::exp(-t * decay) * std::min(1.0, (seconds - t) / 0.01);
        out.left[start + i] += static_cast<float>(v * env) * volume * gl;
        out.right[start + i] += static_cast<float>(v * env) * volume * gr;
    }
}

// Noise through a resonant band filter whose centre moves from one frequency to another.
void sweptNoise(Stereo& out, uint32_t seed, double at, double seconds, double hzFrom, double hzTo, double q,
                float volume, double attack, double decay, double crackle = 0) {
    synth::Noise noise(seed);
    // The crackle draws from a generator of its own, so turning it on or changing it leaves the
    // sequence of the main noise as it was.
    synth::Noise pops(seed * 31 + 7);
    const auto start = static_cast<size_t>(at * synth::kRate);
    const auto count = static_cast<size_t>(seconds * synth::kRate);
    double low = 0, band = 0;
    for (size_t i = 0; i < count && start + i < out.Frames(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        const double hz = hzFrom * std::pow(hzTo / hzFrom, t / seconds);
        // The filter coefficient for the current centre. This kind of filter turns unstable when
        // the centre lies too high for the sample rate, hence the cap; the highest centre used
        // below is 9000 Hz.
        const double f = 2.0 * std::sin(3.14159265358979 * std::min(hz, 16000.0) / synth::kRate);
        double x = noise.Next();
        // The smaller the crackle value, the rarer the pops. A second draw sets the size of the
        // pop, and with crackle at 0 nothing is drawn at all.
        if (crackle > 0 && pops.Next() > 1.0 - crackle) {
            x += 6.0 * pops.Next();
        }
        // One step of a state-variable filter: low and band carry over from frame to frame, and
        // the order of the three updates is part of the filter. A larger q damps the band less and
        // gives a narrower, more whistling sound.
        low += f * band;
        const double high = x - low - band / q;
        band += f * high;
        // The attack is a divisor and must be above 0; the shortest one used is half a
        // millisecond, for the crack of thunder.
        const double env =
            std::min(1.0, t / attack) * std::exp(-t * decay) * std::min(1.0, (seconds - t) / 0.02);
        const float v = static_cast<float>(band * env) * volume;
        // The noise sways slowly between the sides: one gets up to 30 percent louder while the
        // other gets as much quieter, with a full swing about every 0.9 seconds.
        out.left[start + i] += v * (1.0f - 0.3f * static_cast<float>(std::sin(t * 7.0)));
        out.right[start + i] += v * (1.0f + 0.3f * static_cast<float>(std::sin(t * 7.0)));
    }
}

// Each case first creates the buffer and then layers sounds into it. The volumes in a case mainly
// set the balance between its layers, as the whole effect is fitted to a common loudness at the
// end.
Stereo effect(int id) {
    Stereo s;
    switch (id) {
        case 0:  // cursor: a short two-step blip
            s = frames(0.12);
            glide(s, 0.0, 0.045, 1318.5, 1318.5, 0.35f, 10, true);
            glide(s, 0.05, 0.06, 1975.5, 1975.5, 0.3f, 30, true);
            break;
        case 1:  // inn: a soft rising chime that rings out
            s = frames(2.8);
            put(s, Instrument::Bell, 0.0, 0.3, 72, 0.5f, -0.3f);
            put(s, Instrument::Bell, 0.28, 0.3, 76, 0.5f, -0.1f);
            put(s, Instrument::Bell, 0.56, 0.3, 79, 0.5f, 0.1f);
            put(s, Instrument::Bell, 0.84, 0.8, 84, 0.55f, 0.3f);
            // The organ chord enters together with the last and highest bell, and the buffer runs
            // on well past it so that both can die away.
            put(s, Instrument::Organ, 0.84, 1.2, 60, 0.3f);
            put(s, Instrument::Organ, 0.84, 1.2, 64, 0.3f);
            put(s, Instrument::Organ, 0.84, 1.2, 67, 0.3f);
            break;
        case 2:  // a door: two knocks
            s = frames(0.5);
            put(s, Instrument::Tom, 0.0, 0.1, 50, 0.7f);
            put(s, Instrument::Tom, 0.18, 0.1, 48, 0.7f);
            break;
        case 3:  // a footstep
            s = frames(0.15);
            sweptNoise(s, 3, 0.0, 0.15, 600, 300, 1.5, 0.5f, 0.002, 40);
            break;
        case 4:  // blow: a thump with a slap on top
            s = frames(0.35);
            put(s, Instrument::Kick, 0.0, 0.2, 36, 0.9f);
            sweptNoise(s, 4, 0.0, 0.25, 3000, 500, 0.8, 0.9f, 0.001, 18);
            glide(s, 0.0, 0.2, 400, 90, 0.4f, 12);
            break;
        case 5:  // flames: a rising roar with crackles
            s = frames(1.1);
            sweptNoise(s, 5, 0.0, 1.1, 300, 2500, 0.7, 0.9f, 0.08, 2.5, 0.002);
            glide(s, 0.0, 1.0, 80, 160, 0.25f, 2.5);
            break;
        case 6:  // frost: a glassy, falling shimmer
            s = frames(1.2);
            for (int k = 0; k < 6; ++k) {
                // The six notes fall from 100 to 90 in whole tones and jump between left and
                // right.
                put(s, Instrument::Bell, 0.07 * k, 0.1, 100 - 2 * k, 0.25f, k % 2 ? 0.5f : -0.5f);
            }
            sweptNoise(s, 6, 0.0, 1.0, 9000, 5000, 4.0, 0.25f, 0.01, 3);
            break;
        case 7:  // thunder: a sharp crack and a long rumble
            s = frames(1.6);
            sweptNoise(s, 7, 0.0, 0.15, 6000, 2000, 0.6, 0.45f, 0.0005, 25);
            sweptNoise(s, 77, 0.05, 1.5, 400, 80, 0.9, 1.0f, 0.05, 2.2, 0.0008);
            break;
        case 8:  // wind: a whoosh that rises and falls
            s = frames(1.1);
            // The two sweeps overlap from 0.45 to 0.55 seconds and meet at 2400 Hz, so they are
            // heard as one gust.
            sweptNoise(s, 8, 0.0, 0.55, 400, 2400, 6.0, 0.8f, 0.2, 0.5);
            sweptNoise(s, 88, 0.45, 0.65, 2400, 500, 6.0, 0.8f, 0.05, 3.0);
            break;
        case 9:  // quake: deep rumble and heavy thuds
            s = frames(1.3);
            sweptNoise(s, 9, 0.0, 1.3, 120, 60, 1.2, 1.4f, 0.05, 2.0);
            put(s, Instrument::Kick, 0.0, 0.3, 30, 0.9f);
            put(s, Instrument::Tom, 0.3, 0.2, 38, 0.8f, -0.4f);
            put(s, Instrument::Tom, 0.55, 0.2, 36, 0.8f, 0.4f);
            break;
        case 10:  // light: a bright rising chord
            s = frames(1.3);
            for (int k = 0; k < 5; ++k) {
                put(s, Instrument::Bell, 0.06 * k, 0.5, 79 + std::array<int, 5>{0, 4, 7, 12, 16}[k], 0.3f,
                    -0.6f + 0.3f * k);
            }
            glide(s, 0.0, 1.2, 1000, 4000, 0.08f, 2.0);
            break;
        case 11:  // a buzzer
            s = frames(0.3);
            glide(s, 0.0, 0.3, 110, 104, 0.35f, 3, true);
            break;
        case 12:  // a coin
            s = frames(0.35);
            glide(s, 0.0, 0.07, 987.8, 987.8, 0.3f, 5, true);
            glide(s, 0.07, 0.28, 1318.5, 1318.5, 0.3f, 8, true);
            break;
        case 13:  // darkness: a low, falling drone
            s = frames(1.3);
            for (int k = 0; k < 3; ++k) {
                // The three tones start at 110, 113 and 116 Hz and end at 55, 56 and 57. Being so
                // close together they beat against each other, which makes the drone rough.
                glide(s, 0.0, 1.3, 110 + 3 * k, 55 + k, 0.3f, 1.6, true, -0.5f + 0.5f * k);
            }
            sweptNoise(s, 13, 0.0, 1.3, 800, 200, 2.0, 0.4f, 0.2, 1.5);
            break;
        case 14:  // heal: a quick rising sparkle
            s = frames(1.2);
            for (int k = 0; k < 8; ++k) {
                // Semitones above the starting note, a major chord climbing over more than two
                // octaves. Each flute note is answered 0.03 seconds later by a bell an octave
                // higher, on the opposite side.
                const int step[] = {0, 4, 7, 12, 16, 19, 24, 28};
                put(s, Instrument::Flute, 0.07 * k, 0.12, 72 + step[k], 0.22f, -0.4f + 0.1f * k);
                put(s, Instrument::Bell, 0.07 * k + 0.03, 0.05, 84 + step[k], 0.1f, 0.4f - 0.1f * k);
            }
            break;
        case 15:  // item: a bright two-note pop
            s = frames(0.6);
            put(s, Instrument::Pluck, 0.0, 0.1, 79, 0.6f, -0.2f);
            put(s, Instrument::Pluck, 0.09, 0.2, 86, 0.6f, 0.2f);
            put(s, Instrument::Bell, 0.09, 0.1, 98, 0.15f);
            break;
        case 16:  // cure: a soft bell chord with a shimmer
            s = frames(1.6);
            put(s, Instrument::Bell, 0.0, 0.6, 77, 0.35f, -0.4f);
            put(s, Instrument::Bell, 0.12, 0.6, 81, 0.35f, 0.0f);
            put(s, Instrument::Bell, 0.24, 0.6, 84, 0.35f, 0.4f);
            put(s, Instrument::Pad, 0.0, 0.8, 65, 0.25f);
            sweptNoise(s, 16, 0.2, 1.2, 7000, 9000, 8.0, 0.12f, 0.2, 2.0);
            break;
        default: {  // 17..31: a family of short signals, each its own shape and pitch
            // The instrument repeats every five ids while the pitch rises by two semitones per id,
            // so no two are alike. Id 17 is a bell on 62 then 65; id 31 has k = 14 and is an organ
            // on 90 then 97.
            const int k = id - 17;
            s = frames(0.5);
            const Instrument kinds[] = {Instrument::Bell, Instrument::Pluck, Instrument::Square,
                                        Instrument::Flute, Instrument::Organ};
            const Instrument kind = kinds[k % 5];
            const int base = 62 + k * 2;
            put(s, kind, 0.0, 0.1, base, 0.45f, -0.2f);
            put(s, kind, 0.11, 0.14, base + 3 + k % 5, 0.45f, 0.2f);
            break;
        }
    }
    synth::FitLoudness(s, 0.15f);
    return s;
}

// ---------------------------------------------------------------------------------------------------------------
// Files

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check matters: buffered bytes may reach the disk only now, and a failure
    // then shows in the stream state. A failed open is caught by the same test.
    out.close();
    if (!out) {
        std::fprintf(stderr, "selvo-mkdata: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// UTF-16 little-endian with its byte-order mark and CR LF line ends.
std::vector<uint8_t> utf16Lines(const std::vector<std::string>& lines) {
    // Each character becomes its own byte followed by a zero byte, which is correct UTF-16 for
    // ASCII text only; the names and numbers written here are all ASCII.
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (const std::string& line : lines) {
        for (const char c : line + "\r\n") {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(0);
        }
    }
    return bytes;
}

// The four-digit number gives 12 characters, and "ogg\" in front makes the 16 that a list line
// has. Effect names follow the same pattern.
std::string trackName(int track) {
    char name[32];
    std::snprintf(name, sizeof name, "bgm_%04d.ogg", track);
    return name;
}

std::string effectName(int id) {
    char name[32];
    std::snprintf(name, sizeof name, "snd_%04d.ogg", id);
    return name;
}

struct Job {
    std::function<bool()> run;
};

}  // namespace

bool WriteSampleSounds(const std::filesystem::path& dataDir) {
    const std::filesystem::path oggDir = dataDir / "ogg";
    // With an error code the call reports failure instead of throwing, and a directory that is
    // already there counts as success.
    std::error_code ec;
    std::filesystem::create_directories(oggDir, ec);
    if (ec) {
        std::fprintf(stderr, "selvo-mkdata: cannot create %s\n", oggDir.string().c_str());
        return false;
    }

    const std::vector<Song> songs = {sharedSong(),  eventBattleSong(), bossBattleSong(), battleSong(),
                                     dungeonSong(), townSong(),        deepDungeonSong()};
    bool ownTrack[kTracks] = {};
    for (const Song& s : songs) {
        // Marks the tracks that have a file of their own. Track 0 needs no mark, since unmarked
        // entries name it anyway.
        ownTrack[s.track] = s.track != 0;
    }

    // The sound list: one 16-character name per line; entries 0..63 the tracks, 64..95 the effects.
    std::vector<std::string> list;
    // For example, entry 4 names "ogg\bgm_0004.ogg", while entry 7 has no song and names
    // "ogg\bgm_0000.ogg". The 64 entries thus need only one file per song.
    for (int t = 0; t < kTracks; ++t) {
        list.push_back("ogg\\" + trackName(ownTrack[t] ? t : 0));
    }
    for (int e = 0; e < kEffects; ++e) {
        list.push_back("ogg\\" + effectName(e));
    }
    // Written before the slow rendering, so an unwritable folder ends the run early.
    if (!writeFile(oggDir / "ogg_0000.txt", utf16Lines(list))) {
        return false;
    }

    std::vector<Job> jobs;
    for (const Song& song : songs) {
        // The song and the folder are captured by value, because the job runs later on another
        // thread, when the loop variable is gone.
        jobs.push_back({[song, oggDir] {
            const RenderedTrack rendered = renderSong(song);
            std::vector<uint8_t> ogg;
            // The number passed here depends only on the track, so it is the same on every run.
            // Those of the effects start lower and, with 32 ids, do not reach this range.
            if (!synth::EncodeOggVorbis(rendered.audio, kMusicQuality,
                                        0x5E100 + static_cast<uint32_t>(song.track), &ogg)) {
                return false;
            }
            const std::string name = trackName(song.track);
            const std::vector<std::string> sli = {
                "; loop points of ogg\\" + name + " in sample frames",
                "LoopStart=" + std::to_string(rendered.loopStart),
                "",
                "; the loop plays on from here to its end, then again from the loop start",
                "LoopLength=" + std::to_string(rendered.loopLength),
                "",
            };
            // The loop file is written only once its sound file has been; either failure makes the
            // job fail.
            return writeFile(oggDir / name, ogg) && writeFile(oggDir / (name + ".sli"), utf16Lines(sli));
        }});
    }
    for (int e = 0; e < kEffects; ++e) {
        jobs.push_back({[e, oggDir] {
            std::vector<uint8_t> ogg;
            return synth::EncodeOggVorbis(effect(e), kEffectQuality, 0x5E000 + static_cast<uint32_t>(e),
                                          &ogg) &&
                   writeFile(oggDir / effectName(e), ogg);
        }});
    }

    // The files are independent: make them side by side, the long tunes first.
    std::vector<char> ok(jobs.size(), 0);
    std::atomic<size_t> nextJob{0};
    // The thread count may be reported as 0 when it is unknown, so at least one worker is started,
    // and never more than 16.
    const size_t workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker. A worker stops when the
            // index passes the end, and a failed job does not keep the others from running.
            for (size_t j = nextJob++; j < jobs.size(); j = nextJob++) {
                ok[j] = jobs[j].run() ? 1 : 0;
            }
        });
    }
    // The workers use local variables by reference, so all of them must be finished before the
    // results are read and the function returns.
    for (std::thread& t : threads) {
        t.join();
    }
    return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}
