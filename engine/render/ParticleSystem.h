// CPU particle systems: particles born from an emitter shape by rate and bursts, moved by their speed,
// gravity and drag, tinted and resized over their lifetime. The renderer draws Particles() as
// camera-facing quads; this class knows nothing of GL.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mb {

class GameObject;

// One live particle, ready to draw.
struct Particle {
  Vec3 position;   // world space when the system's WorldSpace() is true, else the object's local space
  float size;      // quad edge in world units: the emitter's scale is already applied
  Color color;     // start colour times the colour over lifetime, alpha included
  float rotation;  // radians about the view axis
};

// A value drawn uniformly between two constants for each new particle. In files: a number (both
// constants) or [min, max].
struct FloatRange {
  float min = 0;
  float max = 0;
};

// `count` particles at `time` seconds into each cycle of the system.
struct ParticleBurst {
  float time = 0;
  int count = 0;
};

// Multiplies the start colour: `start` at birth, blending linearly to `end` at death. In files:
// [startColour, endColour].
struct ColorOverLifetime {
  Color start = Color::White();
  Color end = Color::White();
};

// Emitter shapes, all opening along the object's local +y (up) and scaled by `shapeScale`:
//   Sphere      inside a sphere of `radius`, flying outwards from its centre
//   Hemisphere  the upper half of that sphere
//   Cone        from a disc of `radius` in the xz plane, directions tilted from +y by up to `angle`
//               degrees (more at the rim); radius 0 makes a point emitter with a random spread
//   Box         inside a unit box centred on the object, flying along +y
// `radiusThickness` is the emitting part of the radius from the rim inwards: 1 the whole volume or
// disc, 0 only the surface or rim (a ring).
enum class ParticleShape { Sphere, Hemisphere, Cone, Box };

// Local: particles live in the object's space and move with it. World: once born they stay in the
// world whatever the emitter does afterwards (trails, bursts left behind).
enum class ParticleSpace { Local, World };

// Which systems a control call reaches: this one and every system on the active objects below it,
// or this one alone.
enum class ParticleScope : uint8_t { WithChildren, SelfOnly };
// What Stop does with the live particles: they finish their lives, or go at once.
enum class ParticleStop : uint8_t { KeepParticles, ClearParticles };

class ParticleSystem : public Component {
 public:
  static void Describe(TypeBuilder<ParticleSystem>& t);  // the scene-file fields

  // ---- settings (scene and prefab fields of the same names) ----
  float duration = 1;         // seconds of one emission cycle
  bool looping = true;        // cycles repeat until Stop; otherwise emission ends after one cycle
  bool playOnAwake = true;    // Play (this system only) whenever the component becomes enabled
  FloatRange startLifetime{1, 1};   // seconds
  FloatRange startSpeed{1, 1};      // units per second along the shape's direction
  FloatRange startSize{0.2f, 0.2f};
  FloatRange startRotation{0, 0};   // degrees
  FloatRange rotationSpeed{0, 0};   // degrees per second
  Color startColor = Color::White();
  // When not empty each particle picks one of these at random instead of startColor.
  std::vector<Color> startColors;
  ColorOverLifetime colorOverLifetime;
  float sizeOverLifetime = 1;  // size multiplier reached at the end of life (1 at birth)
  float gravity = 0;           // acceleration towards world -y, units per second squared
  float drag = 0;              // share of the speed lost per second, 0..
  float rateOverTime = 10;     // particles per second while playing
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;     // live particles never exceed this; emission beyond it is dropped
  ParticleShape shape = ParticleShape::Cone;
  float radius = 1;
  float angle = 25;            // cone half-angle in degrees
  float radiusThickness = 1;
  Vec3 shapeScale = Vec3::One();  // code may set it at any time, e.g. to fit the emitter to a size
  ParticleSpace simulationSpace = ParticleSpace::Local;

  // The emitter's own scale (its largest world-scale component, taken at birth in world space and
  // each frame in local space) scales positions, speeds, gravity and sizes alike, so an effect on an
  // object of scale 3 looks three times as large.

  // ---- control ----
  // Starts emission from the beginning of a cycle; a system already playing carries on unchanged.
  void Play(ParticleScope scope = ParticleScope::WithChildren);
  // Ends emission.
  void Stop(ParticleScope scope = ParticleScope::WithChildren, ParticleStop stop = ParticleStop::KeepParticles);
  // Removes every live particle; emission state is untouched.
  void Clear(ParticleScope scope = ParticleScope::WithChildren);
  // Emits `count` particles now, whether playing or not (up to maxParticles).
  void Emit(int count);

  // Emitting (between Play and Stop or the end of a non-looping cycle).
  bool IsPlaying() const { return _playing; }
  // Playing or with particles left, for every system in `scope`.
  bool IsAlive(ParticleScope scope = ParticleScope::WithChildren) const;

  // ---- for the renderer ----
  const std::vector<Particle>& Particles() const { return _particles; }
  bool WorldSpace() const { return simulationSpace == ParticleSpace::World; }
  size_t ParticleCount() const { return _particles.size(); }
  // Seconds into the current cycle.
  float PlaybackTime() const { return _time; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  // Back from sleeping outside the world's activity region: the system is brought to where it would
  // be had it run all along. Only the last lifetime of the missed time can leave particles alive, so
  // the time before it only moves the cycle on (bursts and rate of then are long dead) and the rest
  // is simulated in steps of a thirtieth of a second, emitting as it would have.
  void OnActivityResumed(double scaledSeconds, double unscaledSeconds) override;

 private:
  // Per-particle motion state, parallel to _particles (same index, removed together).
  struct Motion {
    Vec3 velocity;
    float age;
    float lifetime;
    float baseSize;      // start size, times the emitter scale in world space
    float scale;         // emitter scale at birth in world space, 1 in local space
    float rotationSpeed; // radians per second
    Color baseColor;
  };

  template <class Fn>
  void ForEachSystem(ParticleScope scope, Fn&& fn);
  template <class Fn>
  static void ForEachSystemBelow(const GameObject& object, Fn& fn);
  // Fixes settings that would misbehave (with one log line each) and reserves the particle storage.
  void Validate();
  // Where this frame's new particles are born.
  struct Emitter {
    Mat4 localToWorld;
    Quat rotation;
    float scale;
  };
  Emitter CurrentEmitter() const;
  void Simulate(float dt);
  void AdvanceEmission(float dt, const Emitter& emitter);
  // Moves the cycle on by `dt` without emitting; a non-looping cycle that ends stops playing.
  void SkipEmission(float dt);
  void EmitBatch(int count, const Emitter& emitter);

  std::vector<Particle> _particles;
  std::vector<Motion> _motion;
  float _time = 0;
  float _rateCarry = 0;  // fraction of a particle owed by the rate from earlier frames
  bool _playing = false;
};

}  // namespace mb
