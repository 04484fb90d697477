// CPU particle simulation and the file format of ParticleSystem's fields.
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"

namespace mb {

// Simulates particle effects on the CPU and reads their settings from JSON. Settings are repaired
// when a system awakes, starts playing or emits by hand; each frame then ages and moves the live
// particles first and afterwards walks the elapsed time through the emission cycle, creating what
// the rate and the bursts owe. Drawable data and motion data sit in two parallel arrays, so code
// that adds, removes or clears an entry must do it in both. Control calls can spread to systems on
// active descendants, and a system that slept is caught up by skipping dead time and replaying the
// rest in short steps.
template <>
struct EnumNames<ParticleShape> {
  // Listed in the order of ParticleShape's enumerators; a new shape needs its name at the same
  // position.
  static constexpr const char* names[] = {"Sphere", "Hemisphere", "Cone", "Box"};
};
template <>
struct EnumNames<ParticleSpace> {
  static constexpr const char* names[] = {"Local", "World"};
};

template <>
struct FieldTraits<FloatRange> {
  // A single number fills both ends, so 3 becomes {3, 3}. The order of a pair is not checked: [5,
  // 2] is stored as it stands, which is why code needing the longest lifetime takes the larger of
  // the two ends.
  static bool Read(const JsonView& v, FloatRange& out, FieldContext& ctx) {
    if (v.IsNumber()) {
      if (!FieldTraits<float>::Read(v, out.min, ctx)) return false;
      out.max = out.min;
      return true;
    }
    if (!v.IsArray() || v.Size() != 2) return ctx.Fail(v.Path(), "expected a number or [min, max]");
    // Fills both floats through the address of `min`, so FloatRange must keep `min` and `max`
    // adjacent and in this order.
    return detail::ReadFloats(v, &out.min, 2, ctx);
  }
};

template <>
struct FieldTraits<ParticleBurst> {
  // Either entry may be left out and then keeps the value `out` came with; an unknown key is an
  // error, so a misspelt one does not pass silently.
  static bool Read(const JsonView& v, ParticleBurst& out, FieldContext& ctx) {
    if (!v.IsObject()) return ctx.Fail(v.Path(), "expected {\"time\": seconds, \"count\": particles}");
    bool ok = true;
    v.ForEachMember([&](const std::string& key, const JsonView& m) {
      // The callback returns nothing and so cannot end the walk; this skips the members after a
      // failure and keeps `ok` from being overwritten by a later success.
      if (!ok) return;
      if (key == "time")
        ok = FieldTraits<float>::Read(m, out.time, ctx);
      else if (key == "count")
        ok = FieldTraits<int>::Read(m, out.count, ctx);
      else
        ok = ctx.Fail(m.Path(), "unknown burst entry \"" + key + "\"");
    });
    return ok;
  }
};

template <>
struct FieldTraits<ColorOverLifetime> {
  static bool Read(const JsonView& v, ColorOverLifetime& out, FieldContext& ctx) {
    if (!v.IsArray() || v.Size() != 2) return ctx.Fail(v.Path(), "expected [startColour, endColour]");
    // The end colour is read only if the start colour was accepted; when the second one fails,
    // `out.start` has already changed.
    return FieldTraits<Color>::Read(v.At(0), out.start, ctx) && FieldTraits<Color>::Read(v.At(1), out.end, ctx);
  }
};

// The strings are the names used in scene files, so renaming one changes the file format. Ranges,
// bursts and the colour pair are parsed by the FieldTraits above.
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startRotation", &ParticleSystem::startRotation);
  t.Field("rotationSpeed", &ParticleSystem::rotationSpeed);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("startColors", &ParticleSystem::startColors);
  t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("drag", &ParticleSystem::drag);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("radius", &ParticleSystem::radius);
  t.Field("angle", &ParticleSystem::angle);
  t.Field("radiusThickness", &ParticleSystem::radiusThickness);
  t.Field("shapeScale", &ParticleSystem::shapeScale);
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
}

namespace {

// Shortest cycle accepted: a looping system walks its cycles one by one, so a tiny duration would
// cost a long loop in a single frame.
constexpr float kMinDuration = 0.01f;
// More live particles than a phone should ever be asked to draw from one emitter.
constexpr int kMaxParticlesLimit = 100000;

Color Modulate(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

template <class Fn>
void ParticleSystem::ForEachSystemBelow(const GameObject& object, Fn& fn) {
  // Walks the hierarchy in place, so Play and Stop allocate nothing in a running game.
  for (Transform* child : object.GetTransform().Children()) {
    // An inactive child is skipped with its whole subtree. `object` itself is not searched, so a
    // second system on the starting object is not reached.
    const GameObject& g = child->GetGameObject();
    if (!g.ActiveInHierarchy()) continue;
    for (const auto& c : g.Components())
      if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) fn(*ps);
    ForEachSystemBelow(g, fn);
  }
}

template <class Fn>
void ParticleSystem::ForEachSystem(ParticleScope scope, Fn&& fn) {
  // The calling system is handled first, whether or not its object is active; the active check
  // applies only to the objects below.
  fn(*this);
  if (scope == ParticleScope::WithChildren) ForEachSystemBelow(GetGameObject(), fn);
}

// Particles left from an earlier run stay alive. Time restarts at 0, so a burst at time 0 fires in
// the next update with a positive time step.
void ParticleSystem::Play(ParticleScope scope) {
  ForEachSystem(scope, [](ParticleSystem& ps) {
    if (ps._playing) return;
    ps.Validate();
    ps._playing = true;
    ps._time = 0;
    ps._rateCarry = 0;
  });
}

// With KeepParticles the remaining particles still move and die, because Update simulates whether
// or not the system is playing.
void ParticleSystem::Stop(ParticleScope scope, ParticleStop stop) {
  const bool clear = stop == ParticleStop::ClearParticles;
  ForEachSystem(scope, [clear](ParticleSystem& ps) {
    ps._playing = false;
    ps._time = 0;
    ps._rateCarry = 0;
    if (clear) {
      ps._particles.clear();
      ps._motion.clear();
    }
  });
}

void ParticleSystem::Clear(ParticleScope scope) {
  ForEachSystem(scope, [](ParticleSystem& ps) {
    ps._particles.clear();
    ps._motion.clear();
  });
}

// Descendants are walked only when this system is neither playing nor holding particles. The
// lambda has a name because ForEachSystemBelow takes its callable by non-const reference.
bool ParticleSystem::IsAlive(ParticleScope scope) const {
  bool alive = _playing || !_particles.empty();
  if (scope == ParticleScope::WithChildren && !alive) {
    auto check = [&alive](const ParticleSystem& ps) { alive = alive || ps._playing || !ps._particles.empty(); };
    ForEachSystemBelow(GetGameObject(), check);
  }
  return alive;
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  // Settings may have been written by code since Awake, so they are checked again before use.
  Validate();
  EmitBatch(count, CurrentEmitter());
}

void ParticleSystem::Awake() { Validate(); }

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play(ParticleScope::SelfOnly);
}

// Repairs are written back into the fields, so the same bad value is reported once and not at
// every call. The duration must come first, since the bursts are clamped against it: with duration
// 0 and a burst at 3 s, the duration becomes 1 and the burst moves to 1.
void ParticleSystem::Validate() {
  auto report = [this](const char* what) {
    Log::Error("[ParticleSystem] " + GetGameObject().Path() + ": " + what);
  };
  if (!Finite(duration) || duration < kMinDuration) {
    report("duration must be at least 0.01 s; using 1");
    duration = 1;
  }
  if (maxParticles < 0) {
    report("maxParticles is negative; using 0");
    maxParticles = 0;
  } else if (maxParticles > kMaxParticlesLimit) {
    report("maxParticles is above 100000; using 100000");
    maxParticles = kMaxParticlesLimit;
  }
  if (!Finite(rateOverTime) || rateOverTime < 0) {
    report("rateOverTime must be zero or more; using 0");
    rateOverTime = 0;
  }
  for (ParticleBurst& b : bursts) {
    if (!Finite(b.time) || b.time < 0 || b.time > duration) {
      report("a burst's time lies outside the cycle; moved to the nearest end");
      b.time = Finite(b.time) ? std::clamp(b.time, 0.0f, duration) : 0.0f;
    }
    if (b.count < 0) {
      report("a burst's count is negative; using 0");
      b.count = 0;
    }
  }
  // Only the longer end has to be positive, so {0, 2} is accepted. A particle that draws a
  // lifetime of zero is removed at its first simulation step.
  if (!Finite(startLifetime.min) || !Finite(startLifetime.max) || std::max(startLifetime.min, startLifetime.max) <= 0) {
    report("startLifetime must be positive; using 1");
    startLifetime = {1, 1};
  }
  radiusThickness = Finite(radiusThickness) ? std::clamp(radiusThickness, 0.0f, 1.0f) : 1.0f;
  auto size = static_cast<size_t>(maxParticles);
  // Reserving the full limit up front keeps emission from reallocating in the middle of a game.
  // Storage only grows here; lowering maxParticles releases nothing.
  if (_particles.capacity() < size) {
    _particles.reserve(size);
    _motion.reserve(size);
  }
}

ParticleSystem::Emitter ParticleSystem::CurrentEmitter() const {
  const Transform& t = GetTransform();
  Vec3 s = t.LossyScale();
  // One uniform factor stands for the whole scale: (1, -3, 2) gives 3, so mirrored objects still
  // get positive sizes.
  return {t.LocalToWorld(), t.Rotation(), std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)})};
}

void ParticleSystem::Update() {
  float dt = GetTime().deltaTime;
  // While scaled time stands still, nothing moves and nothing is emitted.
  if (dt <= 0) return;
  // Existing particles move before new ones are born, so a newborn is first drawn at its birth
  // position with age 0.
  Simulate(dt);
  if (_playing) AdvanceEmission(dt, CurrentEmitter());
}

// After 10 s asleep with a longest lifetime of 2 s, the old particles are dropped, the cycle moves
// on by 8 s and the last 2 s are replayed in about 60 steps.
void ParticleSystem::OnActivityResumed(double scaledSeconds, double /*unscaledSeconds*/) {
  auto missed = static_cast<float>(scaledSeconds);
  // Written as a negated comparison so that NaN is turned away along with zero and negative times.
  if (!(missed > 0) || (!_playing && _particles.empty())) return;
  const float lifetime = std::max(startLifetime.min, startLifetime.max);
  if (missed > lifetime) {
    // Whatever lived when it fell asleep, or was born before the last lifetime, is dead by now.
    _particles.clear();
    _motion.clear();
    SkipEmission(missed - lifetime);
    missed = lifetime;
  }
  constexpr float kCatchUpStep = 1.0f / 30;
  // Taken once, so all particles born during the catch-up come from the object's present pose.
  const Emitter emitter = CurrentEmitter();
  // Ends early once a non-looping system has stopped and its last particle has died.
  while (missed > 0 && (_playing || !_particles.empty())) {
    const float dt = std::min(kCatchUpStep, missed);
    Simulate(dt);
    if (_playing) AdvanceEmission(dt, emitter);
    missed -= dt;
  }
}

// For a looping cycle of 2 s at 0.5 s, skipping 8 s gives fmod(8.5, 2) = 0.5. The fraction owed by
// the rate is left as it was.
void ParticleSystem::SkipEmission(float dt) {
  if (!_playing || !(duration > 0)) return;
  if (looping) {
    _time = std::fmod(_time + dt, duration);
  } else if (_time + dt >= duration) {
    _time = duration;
    _playing = false;
  } else {
    _time += dt;
  }
}

void ParticleSystem::Simulate(float dt) {
  if (_particles.empty()) return;  // idle systems (most of a course's) cost nothing
  const bool world = WorldSpace();
  // Gravity pulls towards world -y; in local space that direction is expressed in the object's axes
  // (the object's scale then applies to it on drawing, as it does to everything else).
  Vec3 down{0, -gravity, 0};
  float drawScale = 1;
  if (!world) {
    const Transform& t = GetTransform();
    down = t.Rotation().Inverse() * down;
    Vec3 s = t.LossyScale();
    drawScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  }
  // Drag 2 with a step of 0.1 s keeps 0.8 of the velocity. The floor at 0 stops a long step from
  // turning the velocity around.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  const Color c0 = colorOverLifetime.start;
  const Color c1 = colorOverLifetime.end;
  // The index advances only when a particle survives; after a removal the former last entry sits
  // at `i` and still needs its own step.
  for (size_t i = 0; i < _particles.size();) {
    Motion& m = _motion[i];
    m.age += dt;
    // Also protects the division below: age is not negative, so a particle that passes has a
    // lifetime above zero and a life fraction below 1.
    if (m.age >= m.lifetime) {
      // Swap-remove: order does not matter to the renderer, and nothing moves but the last one.
      _particles[i] = _particles.back();
      _particles.pop_back();
      _motion[i] = _motion.back();
      _motion.pop_back();
      continue;
    }
    Particle& p = _particles[i];
    // Velocity changes before position, so this step's gravity and drag already count in its
    // movement.
    m.velocity += down * (m.scale * dt);
    m.velocity *= keep;
    p.position += m.velocity * dt;
    p.rotation += m.rotationSpeed * dt;
    float life = m.age / m.lifetime;
    // Halfway through life with sizeOverLifetime 0, a base size of 0.2 gives 0.1. World-space
    // sizes already contain the emitter scale, so drawScale stays 1 for them.
    p.size = m.baseSize * Lerp(1.0f, sizeOverLifetime, life) * drawScale;
    p.color = Modulate(m.baseColor, Lerp(c0, c1, life));
    ++i;
  }
}

// With a looping 1 s cycle at 0.9 and a step of 0.3, the first round covers 0.9 to 1 and the
// second 0 to 0.2. Everything owed is born with age 0 at the given emitter, wherever in the step
// it fell due.
void ParticleSystem::AdvanceEmission(float dt, const Emitter& emitter) {
  // Walks the frame's time through the cycle, one cycle boundary at a time, so that bursts and the
  // rate are paid exactly once per cycle however long the frame. A burst fires in the frame whose
  // span [from, to) contains its time; a non-looping cycle's last frame includes its end.
  float remaining = dt;
  while (_playing) {
    float from = _time;
    bool endsCycle = remaining >= duration - from;
    float to = endsCycle ? duration : from + remaining;
    bool lastFrame = endsCycle && !looping;
    for (const ParticleBurst& b : bursts)
      if (b.time >= from && (b.time < to || (lastFrame && b.time <= to))) EmitBatch(b.count, emitter);
    // The fraction is carried over: at 10 per second and steps of 0.016 s the carry grows by 0.16,
    // reaches 1.12 on the seventh step, emits one particle and keeps 0.12.
    _rateCarry += rateOverTime * (to - from);
    if (_rateCarry >= 1) {
      auto n = static_cast<int>(_rateCarry);
      _rateCarry -= static_cast<float>(n);
      EmitBatch(n, emitter);
    }
    remaining -= to - from;
    _time = to;
    if (!endsCycle) break;
    if (!looping) {
      _playing = false;
      break;
    }
    _time = 0;
    // A step ending exactly on the boundary leaves the new cycle's start, with its bursts at time
    // 0, to the next step.
    if (remaining <= 0) break;
  }
}

void ParticleSystem::EmitBatch(int count, const Emitter& emitter) {
  // Negative when maxParticles was lowered below the live count; nothing is born then until enough
  // particles have died.
  int room = maxParticles - static_cast<int>(_particles.size());
  count = std::min(count, room);
  if (count <= 0) return;
  if (_particles.capacity() < static_cast<size_t>(maxParticles)) {
    // maxParticles was raised at run time: grow once, not per particle.
    _particles.reserve(static_cast<size_t>(maxParticles));
    _motion.reserve(static_cast<size_t>(maxParticles));
  }
  // The generator belongs to the world, so adding, removing or reordering draws here also changes
  // what its later users get.
  Random& rng = GetWorld().GetRandom();
  const bool world = WorldSpace();
  const float thickness = radiusThickness;
  for (int k = 0; k < count; ++k) {
    // A fixed order of draws per particle keeps replays identical.
    float lifetime = rng.Range(startLifetime.min, startLifetime.max);
    float speed = rng.Range(startSpeed.min, startSpeed.max);
    float size = rng.Range(startSize.min, startSize.max);
    float rotation = rng.Range(startRotation.min, startRotation.max) * kDeg2Rad;
    float spin = rng.Range(rotationSpeed.min, rotationSpeed.max) * kDeg2Rad;
    Color color = startColor;
    // An empty list makes no draw, so going from one colour to a list shifts the random values
    // that follow.
    if (!startColors.empty()) color = startColors[static_cast<size_t>(rng.Range(0, static_cast<int>(startColors.size())))];

    Vec3 pos;
    Vec3 dir{0, 1, 0};
    switch (shape) {
      case ParticleShape::Sphere:
      case ParticleShape::Hemisphere: {
        // A uniform height plus a uniform angle spreads directions evenly over the sphere. The
        // hemisphere folds the lower half up after `ring` is computed, which leaves the length at
        // 1 and the number of draws the same.
        float y = rng.Range(-1.0f, 1.0f);
        float phi = rng.Range(0.0f, 2 * kPi);
        float ring = std::sqrt(std::max(0.0f, 1 - y * y));
        if (shape == ParticleShape::Hemisphere) y = std::fabs(y);
        dir = {ring * std::cos(phi), y, ring * std::sin(phi)};
        // Uniform in volume between the inner radius and the rim.
        float inner = 1 - thickness;
        // With thickness 1 a draw of 0.125 gives r = 0.5; with thickness 0 both ends are 1 and
        // each particle starts on the surface.
        float r = std::cbrt(Lerp(inner * inner * inner, 1.0f, rng.Value()));
        pos = dir * (r * radius);
        break;
      }
      case ParticleShape::Cone: {
        float phi = rng.Range(0.0f, 2 * kPi);
        float inner = 1 - thickness;
        // Uniform over the disc's area; the same fraction tilts the direction, widest at the rim.
        float f = std::sqrt(Lerp(inner * inner, 1.0f, rng.Value()));
        float c = std::cos(phi), s = std::sin(phi);
        pos = {c * f * radius, 0, s * f * radius};
        float tilt = angle * kDeg2Rad * f;
        dir = {c * std::sin(tilt), std::cos(tilt), s * std::sin(tilt)};
        break;
      }
      case ParticleShape::Box:
        // Braced initialisers run left to right, which fixes the order of the three draws.
        pos = {rng.Value() - 0.5f, rng.Value() - 0.5f, rng.Value() - 0.5f};
        break;
    }
    // Stretches the birth position only; the flight direction keeps the shape's own angles.
    pos = Scale(pos, shapeScale);

    Motion m{};
    m.age = 0;
    m.lifetime = lifetime;
    m.rotationSpeed = spin;
    m.baseColor = color;
    Particle p{};
    p.rotation = rotation;
    // Set here because the newborn is not simulated before it is first drawn.
    p.color = Modulate(color, colorOverLifetime.start);
    if (world) {
      // The matrix brings the object's scale into the position; speed and size get the uniform
      // factor explicitly. Both are fixed at birth, so later changes to the object do not reach
      // this particle.
      p.position = emitter.localToWorld.MultiplyPoint(pos);
      m.velocity = emitter.rotation * dir * (speed * emitter.scale);
      m.scale = emitter.scale;
      m.baseSize = size * emitter.scale;
      p.size = m.baseSize;
    } else {
      p.position = pos;
      m.velocity = dir * speed;
      m.scale = 1;
      m.baseSize = size;
      // The drawn size includes the scale but baseSize does not, because Simulate multiplies by
      // the current scale at each step.
      p.size = size * emitter.scale;
    }
    _particles.push_back(p);
    _motion.push_back(m);
  }
}

}  // namespace mb
