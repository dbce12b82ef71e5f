#pragma once

#include <cstdint>

// The look of a spell's or an item's effect trail: how its emitter moves, how many tracks of how many points
// it draws, from which cell of the effect sheet, and how its track angles change every frame.
namespace trails {

enum class TrailMode : uint8_t { kSpiral, kDrift, kShot };

// One track angle's change per frame: none, add the value, or set it.
enum class AngleOp : uint8_t { kKeep, kAdd, kSet };
struct AngleRule {
    AngleOp op = AngleOp::kKeep;
    int16_t value = 0;
};

// The six track angles, in the order the rules are kept.
enum TrackAngle : uint8_t {
    kTurnA,
    kTurnB,
    kTurnC,
    kSpriteTurnZ,
    kSpriteTurnY,
    kSpriteTurnX,
    kTrackAngleCount
};

// Row options.
constexpr uint8_t kFlipVertical = 0x01;  // the sprites are mirrored top-bottom
constexpr uint8_t kNoTurnC = 0x02;       // new points are not turned about the horizontal axis
constexpr uint8_t kWave = 0x04;          // a shot waves up and down
constexpr uint8_t kAtTarget = 0x08;      // the trail stands at the target, not at the actor
constexpr uint8_t kPulseShrink = 0x10;   // the scale is 12 - pulse quarters
constexpr uint8_t kPulseGrow = 0x20;     // the scale is 6 + pulse quarters

struct TrailRow {
    int16_t firstSpell;  // spell ids firstSpell..lastSpell share the row
    int16_t lastSpell;
    TrailMode mode;
    uint8_t options;
    int16_t tracks;  // 1, 2 or 4
    int16_t length;  // points per track, 1..96
    int16_t startX;  // emitter x at the start of an action
    int16_t driftY;  // y of the new point of a drifting emitter
    int16_t stepX;   // movement per frame of a drifting emitter
    int16_t stepY;
    int16_t scaleX;  // quarters
    int16_t scaleY;
    int16_t cellColumn;  // 32 x 32 cell of the effect sheet
    int16_t cellRow;
    int16_t blendMode;
    AngleRule angles[kTrackAngleCount];
};

// The row of a spell id; nullptr for a spell with no look of its own.
const TrailRow* FindTrailRow(int spell);
// The look of every item.
const TrailRow& ItemTrailRow();
// Spell 75 from its phase 5 on: a stream falling from the spiral it made.
const TrailRow& LateSpell75Row();

}  // namespace trails
