/*
 * Turns lists of notes into stereo audio by adding one rendered note after another into a shared
 * buffer. Melody and Drums build the notes from text, Chord gives midi numbers, and RenderNote
 * synthesises each note sample by sample from band-limited wave tables, sines or seeded noise.
 * CircularEcho and FitLoudness then work on the whole buffer in place, and EncodeOggVorbis hands
 * it to the encoder. The wave tables are built once and shared; the filters, phases and noise
 * belong to a single RenderNote call, so notes can be rendered in any order without disturbing one
 * another's state.
 */
#include "tools/mkdata/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "tools/mkdata/OggVorbisWriter.h"

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTableSize = 2048;

enum class Wave { Saw, Square, Triangle };

// One cycle of a wave built from its leading harmonics, so that high notes do not alias.
struct WaveTable {
    // The extra last sample repeats the start of the cycle, so lookup can read s[1] from the last
    // cell without wrapping.
    std::array<float, kTableSize + 1> samples{};
    int harmonics = 0;
};

// Sums the sines of the chosen wave over one cycle, then divides by the largest magnitude so that
// each table peaks at 1 whatever its shape and harmonic count. With 2 harmonics, square and
// triangle hold only k = 1 and are plain sines.
WaveTable buildTable(Wave wave, int harmonics) {
    WaveTable table;
    table.harmonics = harmonics;
    float peak = 0.0f;
    for (int i = 0; i <= kTableSize; ++i) {
        const double phase = 2.0 * kPi * i / kTableSize;
        double v = 0.0;
        for (int k = 1; k <= harmonics; ++k) {
            switch (wave) {
                case Wave::Saw:
                    v += std::sin(k * phase) / k;
                    break;
                case Wave::Square:
                    if (k % 2 == 1) {
                        v += std::sin(k * phase) / k;
                    }
                    break;
                case Wave::Triangle:
                    if (k % 2 == 1) {
                        // The odd harmonics change sign in turn and fall with the square of k: +1
                        // for k = 1, -1/9 for k = 3, +1/25 for k = 5.
                        v += ((k / 2) % 2 == 0 ? 1.0 : -1.0) * std::sin(k * phase) / (k * k);
                    }
                    break;
            }
        }
        table.samples[static_cast<size_t>(i)] = static_cast<float>(v);
        peak = std::max(peak, static_cast<float>(std::fabs(v)));
    }
    for (float& s : table.samples) {
        s /= peak;
    }
    return table;
}

struct Tables {
    std::vector<WaveTable> saw, square, triangle;
    Tables() {
        // Ascending order matters: pick keeps the last table that passes its test, which is the
        // richest one only while the harmonics grow along the list.
        for (int h : {2, 4, 8, 16, 32, 64}) {
            saw.push_back(buildTable(Wave::Saw, h));
            square.push_back(buildTable(Wave::Square, h));
            triangle.push_back(buildTable(Wave::Triangle, h));
        }
    }
};

// The tables are computed on the first call and reused afterwards; a local static is initialised
// once even when threads race for it.
const Tables& tables() {
    static const Tables t;
    return t;
}

// The richest table whose top harmonic stays below 16 kHz at this frequency.
const WaveTable& pick(const std::vector<WaveTable>& set, double hz) {
    // The first table is the fallback when even its 2 harmonics reach 16 kHz, that is from 8000 Hz
    // up. At 440 Hz the 32-harmonic table wins, since 32 * 440 = 14080 fits and 64 * 440 = 28160
    // does not.
    const WaveTable* best = &set.front();
    for (const WaveTable& t : set) {
        if (t.harmonics * hz < 16000.0) {
            best = &t;
        }
    }
    return *best;
}

// Reads the table at a phase counted in cycles, blending linearly between neighbouring samples.
// Only the fraction of the phase counts, so callers let their phases grow without wrapping them:
// 3.25 reads the same place as 0.25, sample 512.
float lookup(const WaveTable& table, double phase) {
    const double pos = (phase - std::floor(phase)) * kTableSize;
    const auto i = static_cast<size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i));
    const float* s = table.samples.data() + i;
    return s[0] + (s[1] - s[0]) * frac;
}

// Gives the envelope level at t seconds for a note held for a given time. The release scales
// whatever the attack or decay gives at that moment, so a note let go early fades without a jump:
// attack 0.35, held 0.2 and release 0.6 give, at t = 0.3, 0.857 * 0.833 = 0.71.
float adsr(double t, double held, double attack, double decay, double sustain, double release) {
    double level;
    if (t < attack) {
        level = t / attack;
    } else if (t < attack + decay) {
        level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
    } else {
        level = sustain;
    }
    if (t > held) {
        const double r = (t - held) / release;
        level *= r >= 1.0 ? 0.0 : 1.0 - r;
    }
    return static_cast<float>(level);
}

// A one-pole lowpass that moves its output a fixed share of the way towards each input. The share
// follows from the cutoff: 1200 Hz gives about 0.157 per sample, 3800 Hz about 0.418. It keeps its
// last output, so every signal needs its own instance.
class OnePole {
public:
    OnePole(double cutoffHz) : a_(static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoffHz / kRate))) {}
    float operator()(float x) {
        y_ += a_ * (x - y_);
        return y_;
    }

private:
    float a_;
    float y_ = 0.0f;
};

// Maps the i-th sample of a note to a frame of the buffer, folding whatever passes the loop's end
// back into the loop. With start 90 and the loop [20, 100), i = 15 gives 105 and lands on 20 + 85
// % 80 = 25. The modulo also covers tails longer than the loop.
size_t place(const Placement& p, size_t i) {
    size_t pos = p.start + i;
    if (p.wrapEnd > p.wrapStart && pos >= p.wrapEnd) {
        pos = p.wrapStart + (pos - p.wrapStart) % (p.wrapEnd - p.wrapStart);
    }
    return pos;
}

// Semitones above C for an upper-case note letter, and -1 for any other character.
int noteIndex(char letter) {
    switch (letter) {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            return -1;
    }
}

}  // namespace

// Equal temperament around midi 69 = 440 Hz: twelve steps double the frequency, so 57 gives 220 Hz
// and 60 about 261.6 Hz.
double MidiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Computes the note's samples at kRate and adds them to what out already holds, so overlapping
// notes mix. The caller sizes out beforehand; samples that land past its end are dropped. The
// start frame comes from the placement alone, and note.beat only feeds the noise seed.
void RenderNote(Stereo& out, const Note& note, double framesPerBeat, const Placement& where) {
    const double hz = MidiHz(note.midi);
    // The held time in seconds: one beat at 22050 frames per beat is 0.5 s.
    const double held = note.length * framesPerBeat / kRate;
    // Seconds rendered after the note is let go, leaving room for the release or the ringing. The
    // bell needs the longest, as its envelope reaches zero 1.6 s after the held time.
    double tail = 0.1;
    switch (note.instrument) {
        case Instrument::Pluck:
            tail = 0.6;
            break;
        case Instrument::Bell:
            tail = 1.6;
            break;
        case Instrument::Pad:
            tail = 0.7;
            break;
        case Instrument::Kick:
        case Instrument::Snare:
        case Instrument::HiHat:
        case Instrument::OpenHat:
        case Instrument::Tom:
            tail = 0.4;
            break;
        default:
            break;
    }
    const size_t frames = static_cast<size_t>((held + tail) * kRate);
    // Equal-power panning: pan -1..1 becomes an angle from 0 to a quarter turn, and the squares of
    // the two gains add up to the same power everywhere. In the middle both sides get about 0.707
    // of the velocity.
    const float angle = static_cast<float>((std::clamp(note.pan, -1.0f, 1.0f) + 1.0f) * kPi / 4.0);
    const float gainL = std::cos(angle) * note.velocity;
    const float gainR = std::sin(angle) * note.velocity;

    // The seed depends only on pitch and beat, so a note sounds the same in every run while
    // repeats on other beats get different noise. Midi 60 on beat 1 gives 475140 + 977 + 17 =
    // 476134.
    Noise noise(static_cast<uint32_t>(note.midi * 7919 + static_cast<int>(note.beat * 977.0) + 17));
    OnePole soft(note.instrument == Instrument::Pad ? 1400.0 : 3800.0);
    OnePole breath(2500.0);
    OnePole dark(1200.0);
    double phase1 = 0, phase2 = 0, phase3 = 0, modPhase = 0, drumPhase = 0;
    float prevNoise = 0.0f;

    // Plucked strings: a noise burst circulating in a delay line with a gentle lowpass.
    std::vector<float> string;
    size_t stringPos = 0;
    if (note.instrument == Instrument::Pluck) {
        // The line's length sets the pitch, one trip round it being one period: 440 Hz gives 100
        // samples. At least two are kept so that a sample and its neighbour differ.
        string.resize(std::max<size_t>(2, static_cast<size_t>(kRate / hz)));
        OnePole shape(3000.0);
        for (float& s : string) {
            s = shape(noise.Next());
        }
    }

    const Tables& t = tables();
    const WaveTable& saw = pick(t.saw, hz);
    // The pad's third voice runs an octave up, so the table is chosen for twice the frequency: 16
    // harmonics instead of 32 at 440 Hz. The two lower voices share it.
    const WaveTable& padSaw = pick(t.saw, hz * 2.0);
    const WaveTable& square = pick(t.square, hz);
    const WaveTable& triangle = pick(t.triangle, hz);
    float* outLeft = out.left.data();
    float* outRight = out.right.data();
    const size_t outFrames = out.Frames();
    for (size_t i = 0; i < frames; ++i) {
        const double time = static_cast<double>(i) / kRate;
        float s = 0.0f;
        switch (note.instrument) {
            case Instrument::Lead: {
                // Vibrato of 0.4 percent at 5.5 Hz sets in after 0.15 s. The phases are
                // accumulated instead of computed from time, so a change of pitch never makes the
                // wave itself jump.
                const double vib = 1.0 + (time > 0.15 ? 0.004 * std::sin(2 * kPi * 5.5 * time) : 0.0);
                // The two saws sit 0.23 percent above and below the note and drift against each
                // other, at 440 Hz about twice a second.
                phase1 += hz * vib * 1.0023 / kRate;
                phase2 += hz * vib * 0.9977 / kRate;
                s = soft(0.5f * (lookup(saw, phase1) + lookup(saw, phase2))) *
                    adsr(time, held, 0.01, 0.12, 0.7, 0.08);
                break;
            }
            case Instrument::Square: {
                phase1 += hz / kRate;
                s = soft(lookup(square, phase1)) * 0.7f * adsr(time, held, 0.005, 0.08, 0.6, 0.05);
                break;
            }
            case Instrument::Pluck: {
                // The envelope is held for 0.4 s more and released over 0.1 s, so it is silent
                // exactly where this condition stops the string.
                if (time < held + 0.5) {
                    const size_t next = (stringPos + 1) % string.size();
                    s = string[stringPos];
                    // Averaging two neighbours damps high frequencies faster than low ones, and
                    // 0.498 in place of 0.5 loses a further 0.4 percent on each trip, so the
                    // string dulls as it fades.
                    string[stringPos] = 0.498f * (string[stringPos] + string[next]);
                    stringPos = next;
                    s *= adsr(time, held + 0.4, 0.002, 0.05, 1.0, 0.1);
                }
                break;
            }
            case Instrument::Bell: {
                // Frequency modulation whose depth starts at 4 and decays faster than the
                // loudness, so the bell strikes bright and rings on almost as a sine. The
                // modulator at 3.5 times the pitch adds inharmonic partials.
                const double index = 4.0 * std::exp(-time * 3.0);
                modPhase += hz * 3.5 / kRate;
                phase1 += hz / kRate;
                s = static_cast<float>(std::sin(2 * kPi * phase1 + index * std::sin(2 * kPi * modPhase)) *
                                       std::exp(-time * 2.2)) *
                    adsr(time, held + 1.4, 0.002, 0.01, 1.0, 0.2) * 0.8f;
                break;
            }
            case Instrument::Pad: {
                const WaveTable& w = padSaw;
                phase1 += hz * 1.004 / kRate;
                phase2 += hz * 0.996 / kRate;
                phase3 += hz * 2.0 / kRate;
                // The voices can add up to 2.4, which the factor 0.35 brings down to 0.84.
                s = soft((lookup(w, phase1) + lookup(w, phase2) + 0.4f * lookup(w, phase3)) * 0.35f) *
                    adsr(time, held, 0.35, 0.3, 0.85, 0.6);
                break;
            }
            case Instrument::Bass: {
                phase1 += hz / kRate;
                s = (0.7f * lookup(triangle, phase1) +
                     0.5f * static_cast<float>(std::sin(2 * kPi * phase1))) *
                    adsr(time, held, 0.004, 0.2, 0.55, 0.05);
                // The lowpass comes after the envelope here, so it rounds the 4 ms attack as well
                // as the tone; the factor 1.4 makes up for lost level.
                s = dark(s) * 1.4f;
                break;
            }
            case Instrument::Flute: {
                const double vib = 1.0 + (time > 0.2 ? 0.005 * std::sin(2 * kPi * 5.0 * time) : 0.0);
                phase1 += hz * vib / kRate;
                s = static_cast<float>(std::sin(2 * kPi * phase1) + 0.18 * std::sin(4 * kPi * phase1)) +
                    0.06f * breath(noise.Next());
                s *= adsr(time, held, 0.06, 0.1, 0.8, 0.12);
                break;
            }
            case Instrument::Organ: {
                phase1 += hz / kRate;
                const double p = 2 * kPi * phase1;
                s = static_cast<float>(std::sin(p) + 0.5 * std::sin(2 * p) + 0.25 * std::sin(3 * p) +
                                       0.12 * std::sin(4 * p)) *
                    0.5f * adsr(time, held, 0.02, 0.1, 0.9, 0.1);
                break;
            }
            case Instrument::Kick: {
                // The pitch drops from 140 Hz towards 45 Hz and is near 68 Hz after 0.05 s. The
                // drums use no adsr: their own exponentials shape them.
                const double f = 45.0 + 95.0 * std::exp(-time * 28.0);
                drumPhase += f / kRate;
                s = static_cast<float>(std::sin(2 * kPi * drumPhase) * std::exp(-time * 7.0)) * 1.2f;
                // A noise click under a millisecond long, faded to nothing over 40 samples, marks
                // the beat.
                if (i < 40) {
                    s += 0.3f * noise.Next() * (1.0f - static_cast<float>(i) / 40.0f);
                }
                break;
            }
            case Instrument::Snare: {
                const float n = noise.Next();
                // The difference of successive noise samples is a simple highpass that leaves
                // mostly hiss.
                const float hp = n - prevNoise;
                prevNoise = n;
                drumPhase += 185.0 / kRate;
                s = static_cast<float>(0.55 * hp * std::exp(-time * 16.0) +
                                       0.45 * std::sin(2 * kPi * drumPhase) * std::exp(-time * 24.0));
                break;
            }
            case Instrument::HiHat:
            case Instrument::OpenHat: {
                const float n = noise.Next();
                const float hp = n - prevNoise;
                prevNoise = n;
                // The closed hat falls to a third in about 20 ms, the open one in about 120 ms.
                const double decay = note.instrument == Instrument::HiHat ? 55.0 : 9.0;
                s = static_cast<float>(0.3 * hp * std::exp(-time * decay));
                break;
            }
            case Instrument::Tom: {
                // The tom starts at 1.6 times its note's pitch and settles onto it.
                const double f = hz * (1.0 + 0.6 * std::exp(-time * 20.0));
                drumPhase += f / kRate;
                s = static_cast<float>(std::sin(2 * kPi * drumPhase) * std::exp(-time * 8.0));
                break;
            }
        }
        const size_t pos = place(where, i);
        if (pos < outFrames) {
            outLeft[pos] += s * gainL;
            outRight[pos] += s * gainR;
        }
    }
}

// Reads the tokens in turn and moves a running beat along by each length, rests included. "E5:1
// A5:0.5" gives midi 76 on beat 0 and 81 on beat 1. A token other than r needs an octave number,
// since std::stoi throws without one.
std::vector<Note> Melody(const std::string& text, Instrument instrument, float velocity, float pan,
                         double startBeat) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string token;
    double beat = startBeat;
    while (in >> token) {
        const size_t colon = token.find(':');
        const std::string pitch = token.substr(0, colon);
        const double length = colon == std::string::npos ? 1.0 : std::stod(token.substr(colon + 1));
        if (pitch != "r") {
            int semitone = noteIndex(pitch[0]);
            size_t k = 1;
            if (k < pitch.size() && pitch[k] == '#') {
                ++semitone;
                ++k;
            } else if (k < pitch.size() && pitch[k] == 'b') {
                --semitone;
                ++k;
            }
            const int octave = std::stoi(pitch.substr(k));
            Note n;
            n.beat = beat;
            // A note sounds for 92 percent of its slot, which separates repeated pitches; the beat
            // still advances by the full length.
            n.length = length * 0.92;
            // Octave 4 starts at midi 60, so C#4 is 61. The accidental is added last and may cross
            // the octave: Cb5 is 71, the same as B4.
            n.midi = 12 * (octave + 1) + semitone;
            n.instrument = instrument;
            n.velocity = velocity;
            n.pan = pan;
            notes.push_back(n);
        }
        beat += length;
    }
    return notes;
}

// Stacks a third and a fifth on the root, and a minor seventh when the name holds a 7. In octave 3
// "Am" gives 57, 60, 64, "Bb" gives 58, 62, 65 and "G7" gives 55, 59, 62, 65.
std::vector<int> Chord(const std::string& name, int octave) {
    int root = noteIndex(name[0]);
    size_t k = 1;
    if (k < name.size() && name[k] == '#') {
        ++root;
        ++k;
    } else if (k < name.size() && name[k] == 'b') {
        --root;
        ++k;
    }
    const std::string quality = name.substr(k);
    const int base = 12 * (octave + 1) + root;
    std::vector<int> notes = {base, base + (quality.find('m') == 0 ? 3 : 4), base + 7};
    if (quality.find('7') != std::string::npos) {
        notes.push_back(base + 10);
    }
    return notes;
}

std::vector<Note> Drums(const std::vector<std::string>& bars, float velocity) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < bars.size(); ++bar) {
        const std::string& steps = bars[bar];
        // A step is a quarter of a beat. Characters after the sixteenth are ignored, and a short
        // bar still fills its four beats with silence.
        for (size_t i = 0; i < steps.size() && i < 16; ++i) {
            Note n;
            n.beat = static_cast<double>(bar) * 4.0 + static_cast<double>(i) * 0.25;
            n.length = 0.25;
            n.velocity = velocity;
            switch (steps[i]) {
                case 'k':
                    n.instrument = Instrument::Kick;
                    break;
                case 's':
                    n.instrument = Instrument::Snare;
                    n.pan = 0.1f;
                    break;
                case 'h':
                    n.instrument = Instrument::HiHat;
                    n.pan = 0.35f;
                    n.velocity *= 0.8f;
                    break;
                case 'o':
                    n.instrument = Instrument::OpenHat;
                    n.pan = 0.35f;
                    n.velocity *= 0.7f;
                    break;
                case 't':
                    n.instrument = Instrument::Tom;
                    // The tom's pitch falls with the step inside the beat, 45, 43, 41, 39, so four
                    // in a row make a descending fill.
                    n.midi = 45 - static_cast<int>(i % 4) * 2;
                    n.pan = -0.3f;
                    break;
                default:
                    // Continues the loop over the steps, so a rest skips the push_back below.
                    continue;
            }
            notes.push_back(n);
        }
    }
    return notes;
}

void CircularEcho(Stereo& audio, size_t from, size_t to, size_t delayFrames, float feedback, float mix) {
    if (to <= from || delayFrames == 0 || to > audio.Frames()) {
        return;
    }
    const size_t length = to - from;
    // The echo of the loop's end sounds at its start; two turns round the loop settle it.
    Stereo wet(length);
    for (int turn = 0; turn < 3; ++turn) {
        for (size_t i = 0; i < length; ++i) {
            // The position one delay earlier on the circle. Adding length first keeps the unsigned
            // subtraction from going below zero: with length 100 and delay 30, i = 10 reads 80.
            const size_t back = (i + length - delayFrames % length) % length;
            // Ping-pong: each repeat crosses to the other side.
            wet.left[i] = audio.right[from + back] + feedback * wet.right[back];
            wet.right[i] = audio.left[from + back] + feedback * wet.left[back];
        }
    }
    // The echo is mixed in only after it is complete, because the loop above must keep reading the
    // dry audio.
    for (size_t i = 0; i < length; ++i) {
        audio.left[from + i] += mix * wet.left[i];
        audio.right[from + i] += mix * wet.right[i];
    }
}

void FitLoudness(Stereo& audio, float rms) {
    double sum = 0.0;
    for (size_t i = 0; i < audio.Frames(); ++i) {
        sum += static_cast<double>(audio.left[i]) * audio.left[i] +
               static_cast<double>(audio.right[i]) * audio.right[i];
    }
    // Silent or empty audio has no loudness to scale and would divide by zero below.
    if (sum <= 0.0) {
        return;
    }
    const auto gain = static_cast<float>(rms / std::sqrt(sum / (2.0 * static_cast<double>(audio.Frames()))));
    // Above the knee the peaks bend smoothly towards full scale instead of clipping.
    constexpr float kKnee = 0.6f;
    auto shape = [](float x) {
        const float m = std::fabs(x);
        if (m <= kKnee) {
            return x;
        }
        // The curve leaves the knee with slope 1, so there is no corner, and approaches 0.98: an
        // input of 1.0 becomes about 0.90. Bent peaks leave the final loudness a little under the
        // target.
        const float bent = kKnee + (0.98f - kKnee) * std::tanh((m - kKnee) / (0.98f - kKnee));
        return x < 0 ? -bent : bent;
    };
    for (size_t i = 0; i < audio.Frames(); ++i) {
        audio.left[i] = shape(audio.left[i] * gain);
        audio.right[i] = shape(audio.right[i] * gain);
    }
}

bool EncodeOggVorbis(const Stereo& audio, float quality, uint32_t serial, std::vector<uint8_t>* out) {
    // Passes the audio on through a callback that copies the requested frames into one buffer per
    // channel, left first, limited to full scale.
    return EncodeOggVorbis(
        2, kRate, quality, serial, audio.Frames(),
        [&audio](float* const* buffer, size_t from, size_t count) {
            for (size_t i = 0; i < count; ++i) {
                buffer[0][i] = std::clamp(audio.left[from + i], -1.0f, 1.0f);
                buffer[1][i] = std::clamp(audio.right[from + i], -1.0f, 1.0f);
            }
        },
        out);
}

}  // namespace synth
