#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small deterministic synthesiser for the sample music and sound effects: 44,100-Hz stereo float audio.
namespace synth {

constexpr int kRate = 44100;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;

    explicit Stereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Frames() const { return left.size(); }
    void Resize(size_t frames) {
        left.resize(frames, 0.0f);
        right.resize(frames, 0.0f);
    }
};

// A reproducible noise source.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state_)) / 2147483648.0f;
    }

private:
    uint32_t state_;
};

enum class Instrument {
    Lead,    // bright saw lead with vibrato
    Square,  // hollow square lead
    Pluck,   // plucked string
    Bell,    // FM bell
    Pad,     // slow detuned strings
    Bass,    // round bass
    Flute,   // breathy sine
    Organ,   // soft organ chords
    Kick,
    Snare,
    HiHat,
    OpenHat,
    Tom,
};

struct Note {
    double beat = 0;    // start, in beats from the section's start
    double length = 1;  // in beats
    int midi = 60;
    Instrument instrument = Instrument::Lead;
    float velocity = 0.8f;
    float pan = 0.0f;  // -1 left .. 1 right
};

// Where a rendered sample lands: positions from wrapStart on wrap around inside [wrapStart, wrapEnd).
struct Placement {
    size_t start = 0;
    size_t wrapStart = 0;
    size_t wrapEnd = 0;  // 0 = no wrap
};

double MidiHz(double midi);
// Renders one note into out at the placement, with the section's tempo.
void RenderNote(Stereo& out, const Note& note, double framesPerBeat, const Placement& place);

// Builders of note lists.
// "E5:1 A5:0.5 r:0.5 C#4:2" -> notes one after another from beat 0 (r is a rest).
std::vector<Note> Melody(const std::string& text, Instrument instrument, float velocity, float pan,
                         double startBeat = 0);
// A chord name ("Am", "F", "G7", "C#m", "Bb") as midi notes of root position from the octave's C.
std::vector<int> Chord(const std::string& name, int octave);
// Sixteen steps per bar: k kick, s snare, h hat, o open hat, t tom, anything else a rest.
std::vector<Note> Drums(const std::vector<std::string>& bars, float velocity);

// A feedback echo applied circularly over [from, to), so that a loop region stays seamless.
void CircularEcho(Stereo& audio, size_t from, size_t to, size_t delayFrames, float feedback, float mix);
// Scales the audio to the given loudness (root mean square, full scale 1); peaks bend softly below full
// scale.
void FitLoudness(Stereo& audio, float rms);

// Ogg Vorbis of the audio (stereo, 44,100 Hz), the same bytes for the same audio.
bool EncodeOggVorbis(const Stereo& audio, float quality, uint32_t serial, std::vector<uint8_t>* out);

}  // namespace synth
