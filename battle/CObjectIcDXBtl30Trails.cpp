/*
 * Moves and draws the sprite trail of the acting battler's spell or item by one step per call,
 * together with the planes of a reflecting barrier. UpdateAndDrawTrails builds a short-lived
 * TrailStage; its Run reads the action, picks the look, advances the stored points, resets them if
 * an action is starting, and then fades, spins and queues the sprites. Points, angles, emitter and
 * colours must outlast the call, so they live in the battle scene and are reached by reference.
 * Points are stored relative to an anchor, which lets one trail be drawn over several battlers in
 * the same frame.
 */
#include <cmath>
#include <numbers>

#include "app/System.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl30.h"
#include "battle/CObjectIcDXBtl30Trails.h"
#include "media/CSetVerTex.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

// Spells and items are drawn as trails of small sprites on the effect sheet: up to four tracks that follow a
// moving emitter, each turned in three dimensions by its own angles. A reflected spell shows a spinning
// barrier of four planes around the battler that turned it back.

namespace {

using enum battle::Command;
using trails::AngleOp;
using trails::TrailMode;
using trails::TrailRow;

constexpr int kTracks = 4;
constexpr int kPoints = 96;
constexpr int kCellSize = 32;
constexpr int kSpriteSize = 96;
constexpr int kSpriteCentre = 48;
constexpr uint32_t kTrailStartColour = 0x7EFFFFFF;  // white at alpha 126
constexpr uint32_t kFadeStep = 0x06000000;          // alpha 126 falls to 0 in 21 frames
constexpr int kStartSpin = 192;
constexpr int kFarX = -2048;  // where a fresh trail's points wait, far outside the screen
constexpr int kFarY = -1536;
constexpr int kShotSpeed = 32;
constexpr int kLastAimedShot = 102;  // shots up to this id fly from phase 5, later ones from the first frame
constexpr int kFirstOpeningShot = 104;
constexpr int kSpellOfTwoLooks = 75;
constexpr int kBarrierPlanes = 4;

// Spells an enemy casts with its sprites mirrored left-right.
constexpr int kMirroredForEnemies[] = {89, 92, 93, 94, 100, 101};

// The parameters of one frame's trail.
struct TrailParameters {
    // Tracks drawn and points kept in each. Both come from a table row and are held to 4 and 96
    // before they index the stored points.
    int tracks = kTracks;
    int length = kPoints;
    TrailMode mode = TrailMode::kDrift;
    // Read by StartAction alone, so a look that changes in the middle of an action keeps the
    // emitter where it was.
    int startX = 144;
    // The height that a drift feeds into the turns. The emitter's own y is left out there and
    // subtracted after them.
    int driftY = 48;
    int stepX = 0;
    int stepY = 0;
    int scaleX = 4;  // quarters
    int scaleY = 4;
    int cellColumn = 0;
    int cellRow = 0;
    // Holds one value: 0 for no flip, 1 for left-right, 2 for vertical.
    int flip = 0;
    bool noTurnC = false;
    bool wave = false;
    // Does two jobs: Where anchors a one-target trail at the target, and ShotHeading gives up
    // aiming for a fixed heading.
    bool atTarget = false;
    bool pulse = false;
};

struct Anchor {
    int x;
    int y;
};

// Brings an angle back into 0..255 with a single subtraction: 260 becomes 4, while 600 would still
// be out of range at 344. A negative angle becomes 0; it does not wrap to the top of the range.
int WrapAngle(int a) {
    if (a >= 256) a -= 256;
    if (a < 0) a = 0;
    return a;
}

// Who targets what, from the acting battler's action slot.
struct Action {
    bool member = false;
    int slot = 0;  // party slot of a member, enemy slot of an enemy
    // Picks the entry in the battler's per-action arrays, such as spellId, allTargets and
    // enemyTarget.
    int s = 0;     // action slot
    int spell = 0;
    int item = 0;
};

// Lives for one call only. Whatever the next frame needs has to be written through trail_ or
// lasting_, because p_ and action_ are lost with the object.
class TrailStage {
public:
    TrailStage(System* system, MapSceneEntity* map, BattleSceneEntity* battle)
        : system_(system),
          map_(map),
          battle_(battle),
          t_(*battle->GetTurn()),
          trail_(*battle->GetTrail()),
          lasting_(battle->trailLasting) {}

    void Run() {
        partyCount_ = battle::PartyCountOf(map_);
        enemySlots_ = battle::EnemySlotsOf(map_);
        formation_ = battle::FormationOf(map_);
        // Actor numbers below the party count are members. From there on the actor is an enemy,
        // whose slot is read from actorEnemy and not from actor.
        action_.member = t_.actor < partyCount_;
        if (action_.member) {
            action_.slot = battle::PartyIndex(t_.actor);
            action_.s = battle::SlotIndex(t_.partySlot);
            const PartyBattler& m = battle_->party[action_.slot];
            action_.spell = m.spellId[action_.s];
            action_.item = m.itemId[action_.s];
        } else {
            action_.slot = battle::EnemyIndex(t_.actorEnemy);
            action_.s = battle::SlotIndex(t_.enemySlot);
            const EnemyBattler& e = battle_->enemies[action_.slot];
            action_.spell = e.spellId[action_.s];
            action_.item = e.itemId[action_.s];
        }
        const bool actionStart = battle::PhaseBegins(t_, battle::kPhaseWindUp);

        ChooseParameters();
        WrapTrackAngles();
        AdvanceTrail();
        // Has to follow AdvanceTrail: it wipes the point just made and puts the emitter back, so
        // the first point that is kept comes on the next frame. It also resets the spin to 192,
        // which the next step cuts to 65, so the first kept turn of a spiral is by 65.
        if (actionStart) StartAction();
        // A spiral's spin slows: 192, 65, 23, 9, 4, 2, 2, ...
        trail_.spin = WrapAngle((trail_.spin + 4) / 3);
        // Comes after StartAction, which restores the full colour, and takes one step off on every
        // frame from this phase on.
        if (t_.phase >= battle::kPhaseTrailFade) lasting_.trailColour = Faded(lasting_.trailColour);
        TurnBarrier(actionStart);
        // Counted after the scale has been chosen, so a beat changes the sprite size from the next
        // frame on.
        if (p_.pulse) CountPulse(actionStart);
        Draw();
    }

private:
    // The mask wraps the index over whole turns, so 260 reads entry 4 and -1 reads entry 255. The
    // sum of two angles or an unwrapped one cannot leave the table.
    double Cos(int a) const { return map_->cosTable[a & 0xFF]; }
    double Sin(int a) const { return map_->sinTable[a & 0xFF]; }

    // Alpha is the top byte, so the subtraction leaves the white below it alone: 0x7EFFFFFF
    // becomes 0x78FFFFFF. The start alpha of 126 is a multiple of the step of 6. With a step that
    // does not divide it, the last subtraction would wrap round to a nearly opaque colour.
    static uint32_t Faded(uint32_t colour) { return colour > kClearWhite ? colour - kFadeStep : colour; }

    // Resets the angles of all four tracks, but the points of only the first ones asked for. The
    // emitter and the colour are left as they are.
    void Restart(int tracks, int length) {
        for (int k = 0; k < kTracks; ++k) {
            trail_.turnA[k] = 0;
            // A quarter turn apart, at 0, 64, 128 and 192, so that tracks fed the same emitter
            // point spread around the anchor.
            trail_.turnB[k] = 64 * k;
            trail_.turnC[k] = 20;
        }
        for (int k = 0; k < tracks; ++k) {
            for (int i = 0; i < length; ++i) {
                trail_.pointX[k][i] = kFarX;
                trail_.pointY[k][i] = kFarY;
                trail_.pointZ[k][i] = 0;
            }
        }
        trail_.spin = kStartSpin;
    }

    // The look of this frame, from the actor's spell or item.
    void ChooseParameters() {
        p_ = TrailParameters{};
        // A spell id takes precedence: the item's look is used only when the spell id is 0.
        const bool usesItem = action_.item != 0 && action_.spell == 0;
        if ((usesItem && t_.itemOut == 1) || t_.costNotPaid == 1) {
            // Nothing to show: the item had run out or the spell could not be paid for.
            p_.tracks = 0;
            // Zero tracks and zero length make AdvanceTrail return early and leave QueueTrail
            // nothing to loop over. Barriers do not depend on them and can still be queued.
            p_.length = 0;
            lasting_.trailBlendMode = 0;
            return;
        }
        const TrailRow* row = usesItem ? &trails::ItemTrailRow() : trails::FindTrailRow(action_.spell);
        // The swap of rows holds for all later phases, while the reset happens on one frame only.
        // It has to come before the angle rules further down, so that they act on the fresh
        // angles.
        if (!usesItem && action_.spell == kSpellOfTwoLooks && t_.phase >= battle::kPhaseImpact) {
            // From phase 5 the spiral turns into a falling stream, starting from where the emitter stands.
            if (t_.phase == battle::kPhaseImpact && t_.phaseFrame == 0) Restart(kTracks, kPoints);
            row = &trails::LateSpell75Row();
        }
        if (row == nullptr) return;  // the default drift, with the blend mode left as it was
        p_.tracks = row->tracks;
        p_.length = row->length;
        p_.mode = row->mode;
        p_.startX = row->startX;
        p_.driftY = row->driftY;
        p_.stepX = row->stepX;
        p_.stepY = row->stepY;
        p_.cellColumn = row->cellColumn;
        p_.cellRow = row->cellRow;
        p_.flip = (row->options & trails::kFlipVertical) != 0 ? 2 : 0;
        p_.noTurnC = (row->options & trails::kNoTurnC) != 0;
        p_.wave = (row->options & trails::kWave) != 0;
        p_.atTarget = (row->options & trails::kAtTarget) != 0;
        p_.pulse = (row->options & (trails::kPulseShrink | trails::kPulseGrow)) != 0;
        if ((row->options & trails::kPulseShrink) != 0) {
            // In quarters, so the sprite starts at 12 / 4 = 3 times its size. Twelve beats, two in
            // each of six phases, bring it down to 0; more beats than that would make the scale
            // negative.
            p_.scaleX = p_.scaleY = 12 - lasting_.trailPulse;
        } else if ((row->options & trails::kPulseGrow) != 0) {
            // Grows from 6 / 4 = 1.5 times the size to 18 / 4 = 4.5 after twelve beats.
            p_.scaleX = p_.scaleY = 6 + lasting_.trailPulse;
        } else {
            p_.scaleX = row->scaleX;
            p_.scaleY = row->scaleY;
        }
        lasting_.trailBlendMode = row->blendMode;
        if (!action_.member && !usesItem) {
            for (int spell : kMirroredForEnemies) {
                // Replaces a vertical flip set by the row and does not combine with it.
                if (spell == action_.spell) p_.flip = 1;
            }
        }
        for (int k = 0; k < p_.tracks && k < kTracks; ++k) {
            // The order here must match the order of the rules in a row's angles, since both are
            // read with the same index. Swapping two entries would turn the wrong axis for every
            // spell and item.
            int32_t* angles[trails::kTrackAngleCount] = {&trail_.turnA[k],       &trail_.turnB[k],
                                                         &trail_.turnC[k],       &trail_.spriteTurnZ[k],
                                                         &trail_.spriteTurnY[k], &trail_.spriteTurnX[k]};
            for (int a = 0; a < trails::kTrackAngleCount; ++a) {
                const trails::AngleRule& rule = row->angles[a];
                // An added angle keeps turning from frame to frame, and a set one stays fixed.
                // With any other rule the angle keeps its value from the frame before.
                if (rule.op == AngleOp::kAdd) *angles[a] += rule.value;
                if (rule.op == AngleOp::kSet) *angles[a] = rule.value;
            }
        }
    }

    // Every angle of a drawn track stays inside one turn.
    void WrapTrackAngles() {
        // Runs straight after the rules have added to the angles: 250 plus 10 comes back as 4. One
        // subtraction is enough as long as a rule adds less than a full turn.
        for (int k = 0; k < p_.tracks && k < kTracks; ++k) {
            trail_.turnA[k] = WrapAngle(trail_.turnA[k]);
            trail_.turnB[k] = WrapAngle(trail_.turnB[k]);
            trail_.turnC[k] = WrapAngle(trail_.turnC[k]);
            trail_.spriteTurnZ[k] = WrapAngle(trail_.spriteTurnZ[k]);
            trail_.spriteTurnY[k] = WrapAngle(trail_.spriteTurnY[k]);
            trail_.spriteTurnX[k] = WrapAngle(trail_.spriteTurnX[k]);
        }
    }

    // Whether a shot moves on this frame.
    bool ShotFlies() const {
        // An item has spell id 0 here, so its shots wait for the impact phase too. Id 103 lies
        // between the two limits and does not fly at all.
        if (action_.spell <= kLastAimedShot) return t_.phase >= battle::kPhaseImpact;
        if (action_.spell >= kFirstOpeningShot) return t_.phase >= battle::kPhaseWindUp;
        return false;
    }
    // Must use the same split of ids as ShotFlies. It is asked only on frames when the shot flies,
    // and a launch that was missed would let the shot go on from where the last one ended.
    bool ShotLaunches() const {
        if (action_.spell <= kLastAimedShot) return t_.phase == battle::kPhaseImpact && t_.phaseFrame == 0;
        if (action_.spell >= kFirstOpeningShot) return battle::PhaseBegins(t_, battle::kPhaseWindUp);
        return false;
    }

    // The heading of a shot, 0..255 (0 to the right, 64 up, 128 to the left).
    int ShotHeading() const {
        int targetX = 0;
        int targetY = 0;
        int actorX = 0;
        int actorY = 0;
        bool aimed = false;
        if (action_.member) {
            const PartyBattler& m = battle_->party[action_.slot];
            const int s = action_.s;
            actorX = m.screenX;
            actorY = m.screenY;
            // No aiming for this look: the shot heads left, or right when a member's spell goes to
            // the whole party.
            if (p_.atTarget) return m.targetOwnSide[s] == 1 && m.allTargets[s] == 1 ? 0 : 128;
            if (m.targetOwnSide[s] == 0 && m.allTargets[s] == 0) {
                const EnemyBattler& e = battle_->enemies[battle::EnemyIndex(m.enemyTarget[s])];
                targetX = e.screenX;
                targetY = e.screenY;
                aimed = true;
            } else if (m.targetOwnSide[s] == 1 && m.allTargets[s] == 0) {
                const PartyBattler& a = battle_->party[battle::PartyIndex(m.allyTarget[s])];
                targetX = a.screenX;
                targetY = a.screenY;
                aimed = true;
            }
        } else {
            const EnemyBattler& e = battle_->enemies[action_.slot];
            const int s = action_.s;
            actorX = e.screenX;
            actorY = e.screenY;
            if (p_.atTarget) return e.targetSide[s] == 0 && e.allTargets[s] == 1 ? 0 : 128;
            if (e.targetSide[s] == 0 && e.allTargets[s] == 0) {
                const PartyBattler& m = battle_->party[battle::PartyIndex(e.partyTarget[s])];
                targetX = m.screenX;
                targetY = m.screenY;
                aimed = true;
            } else if (e.targetSide[s] == 1 && e.allTargets[s] == 0) {
                const EnemyBattler& o = battle_->enemies[battle::EnemyIndex(e.enemyTarget[s])];
                targetX = o.screenX;
                targetY = o.screenY;
                aimed = true;
            }
        }
        // With all targets chosen there is no single point to aim at, so the shot flies to the
        // left.
        if (!aimed) return 128;
        const double dx = targetX - actorX;
        const double dy = targetY - actorY;
        // Screen y grows downwards, so dy is negated to make 64 point up. atan2 gives -128..128
        // after scaling, and adding 256 keeps the value positive for the remainder. A target 100
        // right and 100 down gives -32 + 256 = 224.
        return static_cast<int>(std::atan2(-dy, dx) / std::numbers::pi * 128.0 + 256.0) % 256;
    }

    // A new point for every track, turned by the track's angles, and the trail moved on by one place.
    void AdvanceTrail() {
        const int tracks = battle::Clamp(p_.tracks, 0, kTracks);
        const int length = battle::Clamp(p_.length, 0, kPoints);
        // Also keeps last from becoming -1 and indexing in front of the arrays.
        if (tracks == 0 || length == 0) return;
        int newX = 0;
        int newY = 0;
        // Called once per frame, outside the loop, because all tracks share the emitter and differ
        // only in their angles.
        const bool made = MoveEmitter(newX, newY);
        const int last = length - 1;
        for (int k = 0; k < tracks; ++k) {
            if (made) PutNewPoint(k, last, newX, newY);
            // The oldest point, at index 0, drops out. The new point is copied to last - 1 and
            // also stays at last until the next one overwrites it. When no point was made the
            // shift still runs, so the trail closes up on its last point.
            for (int i = 0; i < last; ++i) {
                trail_.pointX[k][i] = trail_.pointX[k][i + 1];
                trail_.pointY[k][i] = trail_.pointY[k][i + 1];
                trail_.pointZ[k][i] = trail_.pointZ[k][i + 1];
            }
        }
    }

    // The emitter moves by the trail's mode: a spiral turns it, a drift steps it, a shot flies it along its
    // heading (waving when the look says so). False when a shot does not move on this frame.
    bool MoveEmitter(int& newX, int& newY) {
        switch (p_.mode) {
            case TrailMode::kSpiral: {
                const int s = trail_.spin;
                // Both results are worked out before either is stored, since each needs the old x
                // and y. Truncating towards zero means rounding can only shorten the radius, never
                // lengthen it.
                const int x = static_cast<int>(Cos(s) * trail_.emitterX - Sin(s) * trail_.emitterY);
                const int y = static_cast<int>(Sin(s) * trail_.emitterX + Cos(s) * trail_.emitterY);
                trail_.emitterX = newX = x;
                trail_.emitterY = newY = y;
                return true;
            }
            case TrailMode::kDrift:
                // Uses the x from before the step, whereas PutNewPoint later subtracts the y from
                // after it.
                newX = trail_.emitterX;
                newY = p_.driftY;
                trail_.emitterX += p_.stepX;
                trail_.emitterY += p_.stepY;
                return true;
            case TrailMode::kShot:
                if (!ShotFlies()) return false;
                if (ShotLaunches()) {
                    // Only the flight position is cleared. FlyShot then adds the first step at
                    // once, so the first point already lies 32 pixels from the anchor.
                    lasting_.shotX = lasting_.shotY = 0.0;
                    lasting_.waveStep = 0;
                }
                FlyShot();
                newX = trail_.emitterX;
                newY = trail_.emitterY;
                return true;
        }
        return true;
    }

    void FlyShot() {
        // Asked again on every frame, so the shot bends if the actor or the target changes its
        // screen position.
        const int d = ShotHeading();
        lasting_.shotX += Cos(d) * kShotSpeed;
        lasting_.shotY -= Sin(d) * kShotSpeed;
        // The exact position stays in the doubles. Adding to the truncated emitter instead would
        // lose a fraction every frame and pull the shot off its heading.
        trail_.emitterX = static_cast<int>(lasting_.shotX);
        trail_.emitterY = static_cast<int>(lasting_.shotY);
        if (p_.wave) {
            const float phase = static_cast<float>(lasting_.waveStep) / 3.0f;
            // Added to the emitter and not to shotY, so the swing does not build up. The argument
            // grows by a third of a radian per frame, which makes one full wave of 120 pixels
            // either way last about 19 frames.
            trail_.emitterY += static_cast<int>(std::sin(phase) * 120.0f);
            ++lasting_.waveStep;
        }
    }

    // The new point of track k at the end of the track, turned in three dimensions by the track's angles
    // (a shot's points are not turned); a drifting trail's points stand the emitter's height over it.
    void PutNewPoint(int k, int last, int newX, int newY) {
        int x = newX;
        int y = newY;
        int z = 0;
        if (p_.mode != TrailMode::kShot) {
            const int a = trail_.turnA[k];
            const int b = trail_.turnB[k];
            const int c = trail_.turnC[k];
            // The turns go in a fixed order, turnA in the x-y plane, turnB in x-z, then turnC in
            // y-z, and another order would give another shape. With turnA 0 and turnB 64, the
            // point (144, 0) goes to x 0 and z -144, and turnC then tilts it.
            const int x1 = static_cast<int>(Cos(a) * x - Sin(a) * y);
            const int y1 = static_cast<int>(Sin(a) * x + Cos(a) * y);
            const int x2 = static_cast<int>(Sin(b) * z + Cos(b) * x1);
            const int z2 = static_cast<int>(Cos(b) * z - Sin(b) * x1);
            x = x2;
            y = y1;
            z = z2;
            if (!p_.noTurnC) {
                y = static_cast<int>(Cos(c) * y1 - Sin(c) * z2);
                z = static_cast<int>(Sin(c) * y1 + Cos(c) * z2);
            }
        }
        // Done after the turns, so the rise is straight up the screen for every track whatever its
        // angles.
        if (p_.mode == TrailMode::kDrift) y -= trail_.emitterY;
        trail_.pointX[k][last] = x;
        trail_.pointY[k][last] = y;
        trail_.pointZ[k][last] = z;
    }

    // Every action starts a fresh trail, its points far outside the screen.
    void StartAction() {
        // Uses the track and length values just chosen for the new action, so ChooseParameters
        // must already have run on this frame.
        Restart(battle::Clamp(p_.tracks, 0, kTracks), battle::Clamp(p_.length, 0, kPoints));
        for (int k = 0; k < kTracks; ++k) {
            trail_.spriteTurnZ[k] = 0;
            trail_.spriteTurnY[k] = 64 * k;
            trail_.spriteTurnX[k] = 20;
        }
        // Has no effect on the path of a shot, because FlyShot overwrites the emitter from shotX
        // and shotY.
        trail_.emitterX = p_.startX;
        trail_.emitterY = 0;
        lasting_.trailColour = kTrailStartColour;
    }

    // The barrier planes spin a sixteenth of a turn a frame.
    void TurnBarrier(bool actionStart) {
        for (int k = 0; k < kBarrierPlanes; ++k) {
            // A full turn takes 16 frames: 240 plus 16 wraps to 0. All planes get the same step
            // and so stay a quarter turn apart.
            trail_.barrierSpriteTurnY[k] = WrapAngle(trail_.barrierSpriteTurnY[k] + 16);
            trail_.barrierSpriteTurnX[k] = 20;
            trail_.barrierSpriteTurnZ[k] = WrapAngle(trail_.barrierSpriteTurnZ[k]);
        }
        lasting_.barrierBlendMode = 0;
        if (actionStart) {
            for (int k = 0; k < kBarrierPlanes; ++k) {
                trail_.barrierSpriteTurnZ[k] = 0;
                trail_.barrierSpriteTurnY[k] = 64 * k;
                trail_.barrierSpriteTurnX[k] = 20;
            }
            lasting_.barrierColour = kTrailStartColour;
        }
        if (t_.phase >= battle::kPhaseTrailFade) lasting_.barrierColour = Faded(lasting_.barrierColour);
    }

    // The pulsing shots beat twice in each of phases 6 to 11.
    void CountPulse(bool actionStart) {
        if (actionStart) lasting_.trailPulse = 0;
        // Needs phaseFrame to pass through both 1 and 5 in a phase; a phase cut shorter gives
        // fewer beats and a smaller change in size.
        if (t_.phase >= battle::kPhaseFollowThrough && t_.phase <= battle::kPhaseSettle &&
            (t_.phaseFrame == 1 || t_.phaseFrame == 5))
            ++lasting_.trailPulse;
    }

    // Anchors of the trail and the barrier.
    Anchor Centre() const {
        // An area of 640 by 480 gives the anchor (256, 192).
        return {system_->display.areaWidth / 2 - 64, system_->display.areaHeight / 2 - 48};
    }
    Anchor Bottom() const { return {system_->display.areaWidth / 2 - 64, system_->display.areaHeight - 48}; }
    Anchor AtMember(int slot) const {
        const PartyBattler& m = battle_->party[battle::PartyIndex(slot)];
        return {3 * m.poseBase + m.screenX + 48, m.screenY + 96};
    }
    Anchor AtEnemy(int slot) const {
        const int e = battle::EnemyIndex(slot);
        const EnemyBattler& enemy = battle_->enemies[e];
        int ox = 16;
        int oy = 32;
        // The size class from the formation shifts the anchor for wider and taller enemies.
        // Offsets are tripled below, so class 3 stands 144 right and 216 down from the enemy's
        // screen position, and the default 48 and 96.
        switch (map_->formationSize[formation_][e]) {
            case 1:
                ox = 48;
                break;
            case 2:
                oy = 72;
                break;
            case 3:
                ox = 48;
                oy = 72;
                break;
            default:
                break;
        }
        return {enemy.screenX + 3 * ox, enemy.screenY + 3 * oy};
    }
    Anchor AtActor() const { return action_.member ? AtMember(action_.slot) : AtEnemy(action_.slot); }
    // Where a one-target trail stands: the screen's centre or bottom for the effects shown there, else at the
    // target when the look says so, else at the actor.
    Anchor Where(const Anchor& target) const {
        // The effect kind is tested first, so it overrides the look's wish to stand at the target.
        if (t_.effectKind == battle::kEffectAtCentre) return Centre();
        if (t_.effectKind == battle::kEffectAtBottom) return Bottom();
        return p_.atTarget ? target : AtActor();
    }

    void QueueTrail(const Anchor& at) {
        const int tracks = battle::Clamp(p_.tracks, 0, kTracks);
        const int length = battle::Clamp(p_.length, 0, kPoints);
        for (int k = 0; k < tracks; ++k) {
            // Queues the oldest point first. Points still waiting at the far position are queued
            // as well and simply fall outside the screen.
            for (int i = 0; i < length; ++i) {
                SpriteRequest r{};
                r.x = at.x + trail_.pointX[k][i];
                r.y = at.y + trail_.pointY[k][i];
                r.w = r.h = kSpriteSize;
                r.srcX = kCellSize * p_.cellColumn;
                r.srcY = kCellSize * p_.cellRow;
                r.srcW = r.srcH = kCellSize;
                r.scaleX = static_cast<float>(p_.scaleX) / 4.0f;
                r.scaleY = static_cast<float>(p_.scaleY) / 4.0f;
                r.flip = p_.flip;
                r.pivotX = r.pivotY = kSpriteCentre;
                r.angleX = trail_.spriteTurnX[k];
                r.angleY = trail_.spriteTurnY[k];
                r.angleZ = trail_.spriteTurnZ[k];
                r.blendMode = lasting_.trailBlendMode;
                // One colour for the whole trail, so old and new points fade together.
                r.argb = lasting_.trailColour;
                r.texture = kEffectSheetSlot;
                queue_.Set(&r);
            }
        }
    }

    void QueueBarrier(const Anchor& at) {
        for (int k = 0; k < kBarrierPlanes; ++k) {
            SpriteRequest r{};
            r.x = at.x;
            r.y = at.y;
            r.w = r.h = kSpriteSize;
            r.srcX = 64;
            r.srcY = 160;
            r.srcW = r.srcH = kCellSize;
            r.scaleX = 1.0f;
            r.scaleY = 2.5f;
            r.pivotX = r.pivotY = kSpriteCentre;
            r.angleX = trail_.barrierSpriteTurnX[k];
            r.angleY = trail_.barrierSpriteTurnY[k];
            r.angleZ = trail_.barrierSpriteTurnZ[k];
            r.blendMode = lasting_.barrierBlendMode;
            r.argb = lasting_.barrierColour;
            r.texture = kEffectSheetSlot;
            queue_.Set(&r);
        }
    }

    // An all-target spell: the trail on every fit battler of the side, the barrier on those that reflect it,
    // then the spread to the other side and the trail that comes back to the actor.
    void QueueAtSide(bool enemiesSide, bool backToActor) {
        // An effect at the centre or the bottom is drawn once for the whole side, and then no
        // barriers show for those who reflect.
        if (t_.effectKind == battle::kEffectAtCentre) {
            QueueTrail(Centre());
        } else if (t_.effectKind == battle::kEffectAtBottom) {
            QueueTrail(Bottom());
        } else {
            QueueEverySide(enemiesSide, true);
        }
        const MagicRecord* magic = battle::MagicOf(map_, action_.spell);
        // A release shows on every fit battler of the other side as well.
        if (magic != nullptr && magic->type == battle::kSpellRelease) QueueEverySide(!enemiesSide, false);
        // Drawn in addition to the trails over the side, and left out if the actor can no longer
        // act.
        if (backToActor && ActorFit()) QueueTrail(AtActor());
    }
    void QueueEverySide(bool enemiesSide, bool barriers) {
        if (enemiesSide) {
            for (int e = 0; e < enemySlots_; ++e) {
                const EnemyBattler& enemy = battle_->enemies[e];
                if (!battle::Able(enemy)) continue;
                // A reflecting battler gets the barrier in place of the trail. With barriers off
                // it is treated like the others.
                if (barriers && enemy.reflect == 1) {
                    QueueBarrier(AtEnemy(e));
                } else {
                    QueueTrail(AtEnemy(e));
                }
            }
        } else {
            for (int m = 0; m < partyCount_; ++m) {
                const PartyBattler& member = battle_->party[m];
                if (!battle::Able(member)) continue;
                if (barriers && member.reflect == 1) {
                    QueueBarrier(AtMember(m));
                } else {
                    QueueTrail(AtMember(m));
                }
            }
        }
    }

    bool ActorFit() const {
        return action_.member ? battle::Able(battle_->party[action_.slot])
                              : battle::Able(battle_->enemies[action_.slot]);
    }

    // The trail and the barriers, by who acts and at which side.
    void Draw() {
        // These returns skip only the drawing. Run has already moved the points, angles and
        // colours by then, so the trail goes on unseen.
        if (map_->roundActive != 1 || t_.roundOver != 0 || t_.resultFrames != 0) return;
        // On this frame StartAction has just wiped the trail, so there is no point worth showing
        // yet.
        if (t_.phase == battle::kPhaseWindUp && t_.phaseFrame == 0) return;
        const int s = action_.s;
        if (action_.member) {
            const PartyBattler& m = battle_->party[action_.slot];
            const int command = map_->battleCommand[action_.slot];
            // A silenced caster's spell still shows while silenceLanded is 1.
            const bool spoken = m.ailments[kAilmentSilence] == 0 || t_.silenceLanded == 1;
            if (m.knockedOut != 0 || !((command == kCommandMagic && spoken) || command == kCommandItem))
                return;
            const int ownSide = m.targetOwnSide[s];
            const int all = m.allTargets[s];
            if (ownSide == 0 && all == 0) {
                QueueTrail(Where(AtEnemy(m.enemyTarget[s])));
            } else if (ownSide == 0 && all == 1) {
                if (t_.orderPos < partyCount_ + enemySlots_) QueueAtSide(true, t_.counterDamage == 1);
            } else if (ownSide == 1 && all == 0) {
                // The kind is relative to the caster: 1 puts the barrier on the opposite side, 2
                // on the caster's own. The enemy branch below therefore pairs the same numbers
                // with the other anchors.
                if (t_.reflectKind[0] == 1) QueueBarrier(AtEnemy(t_.reflectTarget[0]));
                if (t_.reflectKind[0] == 2) QueueBarrier(AtMember(t_.reflectTarget[0]));
                QueueTrail(Where(AtMember(m.allyTarget[s])));
            } else if (ownSide == 1 && all == 1) {
                QueueAtSide(false, t_.partyAllyReflected == 1);
            }
        } else {
            const EnemyBattler& e = battle_->enemies[action_.slot];
            const bool casts = (e.actMagic[s] == 1 && e.ailments[kAilmentSilence] == 0) ||
                               t_.silenceLanded == 1 || e.actItem[s] == 1;
            if (e.dead != 0 || !casts) return;
            const int side = e.targetSide[s];
            const int all = e.allTargets[s];
            if (side == 0 && all == 0) {
                QueueTrail(Where(AtMember(e.partyTarget[s])));
            } else if (side == 0 && all == 1) {
                QueueAtSide(false, t_.enemyCounterDamage == 1);
            } else if (side == 1 && all == 0) {
                // Mirrors the member branch: for an enemy caster, kind 1 stands for a party member
                // and kind 2 for another enemy.
                if (t_.reflectKind[0] == 1) QueueBarrier(AtMember(t_.reflectTarget[0]));
                if (t_.reflectKind[0] == 2) QueueBarrier(AtEnemy(t_.reflectTarget[0]));
                QueueTrail(Where(AtEnemy(e.enemyTarget[s])));
            } else if (side == 1 && all == 1) {
                QueueAtSide(true, t_.enemyAllyReflected == 1);
            }
        }
    }

    System* system_;
    MapSceneEntity* map_;
    BattleSceneEntity* battle_;
    BattleTurnBlock& t_;
    ActionTrail& trail_;
    TrailLastingValues& lasting_;
    CSetVerTex queue_;
    int partyCount_ = 0;
    int enemySlots_ = 0;
    int formation_ = 0;
    Action action_{};
    TrailParameters p_{};
};

}  // namespace

void CObjectIcDXBtl30::UpdateAndDrawTrails() {
    // Each call counts as one frame. A second call in the same frame would shift the points, spin
    // the barrier and fade the colours twice as fast.
    TrailStage stage(pSystem, pMapScene, pBattleScene);
    stage.Run();
}
