// Gathering, culling and batching of a frame's drawables.
#include "engine/render/DrawList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderArt.h"

namespace mb {

namespace {

// Turns the loaded scenes into sorted, instanced draw data for each camera. Build clears the last
// frame's lists, walks the object trees with Visit to collect neutral items tagged with a layer
// bit, then settles the world's look and sorts the cameras. Shadows are worked out once from the
// collected meshes. After that each camera gets a pass: SetupView must run first, because it
// leaves the clip planes and lens factor in members that EmitMeshes and the face test read. Passes
// refer to the shared output lists by first index and count, so each kind is appended in one
// contiguous stretch per camera.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The matrix is indexed column first, so the length of column c is the scale along local axis c.
float ColumnLength(const Mat4& m, int c) {
  return std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]);
}
float MaxScale(const Mat4& m) { return std::max({ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2)}); }

// The world box around a local box under an affine matrix.
Bounds Transformed(const Bounds& b, const Mat4& m) {
  // Absolute values make each world half extent the worst case over all corners. A box with half
  // extents 1, 1, 1 turned 45 degrees about y gets 0.707 + 0.707 = 1.414 in x and z and stays 1 in
  // y.
  Vec3 c = m.MultiplyPoint(b.Center()), e = b.Extents(), r;
  for (int row = 0; row < 3; ++row)
    r[row] = std::fabs(m.m[0][row]) * e.x + std::fabs(m.m[1][row]) * e.y + std::fabs(m.m[2][row]) * e.z;
  return {c - r, c + r};
}

// Distances order like their bit patterns once negatives are clamped away.
uint32_t DepthBits(float depth) { return std::bit_cast<uint32_t>(std::max(depth, 0.0f)); }

// Meshes that a shadow may fall on: floors and platforms, not coins or other blobs.
bool IsGroundMesh(MeshKind k) { return k == MeshKind::Box || k == MeshKind::Plane || k == MeshKind::Cylinder; }

}  // namespace

// Slot 0 holds the empty name, which is what "no texture" resolves to. Build does not clear this
// table, so an index keeps its meaning from frame to frame.
DrawList::DrawList() { _textureNames.emplace_back(); }

int DrawList::DrawCallCount() const {
  int calls = 0;
  for (const CameraPass& p : _passes) calls += p.DrawCallCount();
  return calls;
}

uint16_t DrawList::TextureIndex(const std::string& name) {
  if (name.empty()) return 0;
  // Starts at 1 because slot 0 is reserved. The search is linear and runs for each gathered mesh,
  // so its cost grows with the number of distinct names.
  for (size_t i = 1; i < _textureNames.size(); ++i)
    if (_textureNames[i] == name) return static_cast<uint16_t>(i);
  // Keeps indices within the 16 bits that DrawBatch and the sort key give them. Once the table is
  // full, new names draw untextured.
  if (_textureNames.size() >= 0xFFFF) return 0;
  _textureNames.push_back(name);
  return static_cast<uint16_t>(_textureNames.size() - 1);
}

void DrawList::Build(World& world, float aspect) {
  const Camera* main = Camera::Main(world);
  _foundSettings = nullptr;
  _art = &RenderArt::Of(world);
  _cameras.clear();
  _items.clear();
  _pendingShadows.clear();
  _gatheredFaces.clear();
  _gatheredParticles.clear();
  _particleRuns.clear();
  _lights.clear();
  _passes.clear();
  _batches.clear();
  _instances.clear();
  _faces.clear();
  _shadows.clear();
  _particles.clear();
  _mainPass = -1;
  _culled = 0;

  for (const auto& scene : world.LoadedScenes())
    for (GameObject* root : scene->RootObjects()) Visit(*root);

  // Settings registered on the world win over a component met during the walk, and the defaults
  // apply when there is neither.
  const RenderSettings* settings = world.Get<RenderSettings>();
  if (!settings) settings = _foundSettings;
  _environment = settings ? static_cast<const RenderEnvironment&>(*settings) : RenderEnvironment{};
  _environment.lightDirection = _environment.lightDirection.Normalized();
  // A normalised vector has a squared length near 1, so a value under 0.5 means the direction had
  // no usable length. The default direction replaces it.
  if (_environment.lightDirection.SqrLength() < 0.5f) _environment.lightDirection = RenderEnvironment{}.lightDirection.Normalized();
  // Returns after the environment is settled, so Environment() still gives the world's look when
  // there is no camera.
  if (_cameras.empty()) return;

  // Stable by depth (insertion sort: a handful of cameras, no allocation).
  for (size_t i = 1; i < _cameras.size(); ++i)
    for (size_t j = i; j > 0 && _cameras[j - 1]->depth > _cameras[j]->depth; --j) std::swap(_cameras[j - 1], _cameras[j]);

  GatherShadows();
  for (const Camera* camera : _cameras) {
    _passes.emplace_back();
    CameraPass& pass = _passes.back();
    pass.camera = camera;
    pass.clearFlags = camera->clearFlags;
    // Stored as an index because _passes may reallocate as later cameras are added. It stays -1
    // when the main camera was not gathered.
    if (camera == main) _mainPass = static_cast<int>(_passes.size() - 1);
    const uint32_t mask = camera->cullingMask;
    SetupView(pass, aspect);

    pass.environment = _environment;
    // The first light in scene order whose layer is on the camera's mask sets the look; later ones
    // are ignored for this pass.
    for (const LightItem& l : _lights)
      if (l.layerBit & mask) {
        pass.environment.lightDirection = l.direction;
        pass.environment.lightColor = l.light->color;
        pass.environment.ambientColor = l.light->ambientColor;
        pass.environment.groundAmbientColor = l.light->groundAmbientColor;
        break;
      }
    // A camera can only switch fog off. It cannot turn on fog that the world's settings leave
    // disabled.
    if (!camera->fog) pass.environment.fogEnabled = false;

    EmitMeshes(pass, mask);

    pass.firstShadow = static_cast<uint32_t>(_shadows.size());
    for (size_t i = 0; i < _gatheredShadows.size(); ++i)
      if (_shadowBits[i] & mask) _shadows.push_back(_gatheredShadows[i]);
    pass.shadowCount = static_cast<uint32_t>(_shadows.size()) - pass.firstShadow;

    pass.firstFace = static_cast<uint32_t>(_faces.size());
    for (const GatheredFace& f : _gatheredFaces) {
      if (!(f.layerBit & mask)) continue;
      const Vec4& sp = f.sphere;
      bool visible = true;
      for (const Vec4& p : _planes)
        if (p.x * sp.x + p.y * sp.y + p.z * sp.z + p.w < -sp.w) visible = false;
      if (visible) _faces.push_back(f.instance);
    }
    pass.faceCount = static_cast<uint32_t>(_faces.size()) - pass.firstFace;

    pass.firstParticle = static_cast<uint32_t>(_particles.size());
    // Particles are selected a whole system at a time and by layer alone, without a test against
    // the clip planes.
    for (const ParticleRun& r : _particleRuns)
      if (r.layerBit & mask)
        _particles.insert(_particles.end(), _gatheredParticles.begin() + r.first, _gatheredParticles.begin() + r.first + r.count);
    pass.particleCount = static_cast<uint32_t>(_particles.size()) - pass.firstParticle;
  }
}

void DrawList::Visit(GameObject& object) {
  // Returning here also skips the children, so an inactive object prunes its whole subtree.
  if (!object.ActiveInHierarchy()) return;
  // These marks are taken before anything is added, so that the items from here to the end of the
  // subtree can later be recognised as this object's own.
  const auto itemsBegin = static_cast<uint32_t>(_items.size());
  const size_t shadowsBegin = _pendingShadows.size();

  const uint32_t layerBit = Camera::LayerBit(object.Layer());

  for (const auto& owned : object.Components()) {
    Component* c = owned.get();
    if (!c->Enabled()) continue;
    auto* rc = dynamic_cast<RenderComponent*>(c);
    if (!rc) {
      // Camera is final, so comparing the dynamic type is exact and cheaper than a cast.
      if (typeid(*c) == typeid(Camera)) {
        _cameras.push_back(static_cast<const Camera*>(c));
        continue;
      }
      if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
        const auto& list = ps->Particles();
        const Mat4& m = object.GetTransform().LocalToWorld();
        const bool world = ps->WorldSpace();
        const auto first = static_cast<uint32_t>(_gatheredParticles.size());
        for (const Particle& p : list) {
          ParticleInstance pi{};
          // Instances are always in world space, so particles simulated in local space are moved
          // by the object's matrix here.
          pi.position = world ? p.position : m.MultiplyPoint(p.position);
          pi.size = p.size;  // already in world units
          pi.color = p.color;
          pi.rotation = p.rotation;
          _gatheredParticles.push_back(pi);
        }
        if (!list.empty()) _particleRuns.push_back({first, static_cast<uint32_t>(list.size()), layerBit});
      }
      continue;
    }
    switch (rc->Kind()) {
      case RenderComponentKind::Mesh: {
        const auto& mr = static_cast<const MeshRenderer&>(*rc);
        const Mat4& m = object.GetTransform().LocalToWorld();
        const Bounds& local = _art->LocalBounds(mr.mesh);
        MeshItem item;
        std::memcpy(item.instance.model, m.Data(), sizeof item.instance.model);
        item.instance.color = mr.color;
        item.instance.params[0] = std::clamp(mr.sheen, 0.0f, 1.0f);
        item.instance.params[1] = mr.lit ? 1.0f : 0.0f;
        item.instance.params[2] = mr.textureScale.x;
        item.instance.params[3] = mr.textureScale.y;
        item.instance.glint[0] = std::clamp(mr.glint, 0.0f, 1.0f);
        item.instance.glint[1] = mr.glintTrail;
        item.instance.glint[2] = 0;
        item.instance.glint[3] = 0;
        item.center = m.MultiplyPoint(local.Center());
        const Vec3 extents = local.Extents();
        // Two radii serve two purposes. For a unit cube at scale 1 the culling sphere must reach
        // the corners, 0.866, while the size used to choose detail is the half extent, 0.5.
        item.radius = extents.Length() * MaxScale(m);
        item.lodRadius = std::max({extents.x, extents.y, extents.z}) * MaxScale(m);
        item.mesh = mr.mesh;
        item.texture = TextureIndex(mr.texture);
        item.transparent = mr.color.a < 0.999f;
        item.layerBit = layerBit;
        // NaN fails every comparison, so such an item would pass the plane test as visible and
        // give a meaningless depth key. The warning is logged once per DrawList rather than each
        // frame.
        if (!Finite(item.center) || !std::isfinite(item.radius)) {
          if (!_warnedBadTransform)
            Log::Warning("[Render] Skipping \"" + object.Name() + "\": its transform is not finite");
          _warnedBadTransform = true;
          break;
        }
        _items.push_back(item);
        break;
      }
      case RenderComponentKind::Face: {
        const auto& face = static_cast<const FaceSprite&>(*rc);
        const Mat4& m = object.GetTransform().LocalToWorld();
        FaceInstance fi{};
        std::memcpy(fi.model, m.Data(), sizeof fi.model);
        fi.color = face.color;
        fi.cheek = face.cheekColor;
        fi.params[0] = static_cast<float>(face.expression);
        Vec3 at = m.Translation();
        if (!Finite(at)) break;
        _gatheredFaces.push_back({fi, {at.x, at.y, at.z, 0.75f * MaxScale(m)}, layerBit});
        break;
      }
      case RenderComponentKind::Shadow:
        // The end of the item range is not known until the children have been visited, so 0 stands
        // in until the loop at the end of this method.
        _pendingShadows.push_back(
            {static_cast<const BlobShadow*>(rc), object.GetTransform().LocalToWorld(), itemsBegin, 0, layerBit});
        break;
      case RenderComponentKind::Settings:
        // The first enabled settings component in visiting order is kept.
        if (!_foundSettings) _foundSettings = static_cast<const RenderSettings*>(rc);
        break;
      case RenderComponentKind::Light: {
        Vec3 dir = object.GetTransform().Forward().Normalized();
        if (!Finite(dir) || dir.SqrLength() < 0.5f) dir = RenderEnvironment{}.lightDirection.Normalized();
        _lights.push_back({static_cast<const Light*>(rc), dir, layerBit});
        break;
      }
    }
  }
  // Children append their own pending shadows after this point. Remembering the count keeps the
  // closing loop to this object's entries.
  const size_t shadowsMine = _pendingShadows.size();

  for (Transform* child : object.GetTransform().Children()) Visit(child->GetGameObject());

  // Entries are reached by index because the recursion may have reallocated the vector.
  for (size_t i = shadowsBegin; i < shadowsMine; ++i) _pendingShadows[i].itemsEnd = static_cast<uint32_t>(_items.size());
}

void DrawList::SetupView(CameraPass& pass, float aspect) {
  const Camera* camera = pass.camera;
  FrameView& view = pass.view;
  float fov = camera->fieldOfView, nearClip = camera->nearClip, farClip = camera->farClip;
  // The conditions are written as negated ranges so that NaN, which fails every comparison, is
  // rejected too. One bad value replaces all three, so the lens stays consistent.
  if (!(fov >= 1 && fov <= 179) || !(nearClip > 0) || !(farClip > nearClip) || !std::isfinite(farClip)) {
    if (!_warnedBadCamera)
      Log::Warning("[Render] Camera \"" + camera->GetGameObject().Name() + "\" has an unusable lens (field of view " + std::to_string(fov) + ", clip " +
                   std::to_string(nearClip) + ".." + std::to_string(farClip) + "); drawing with 60, 0.3..1000");
    _warnedBadCamera = true;
    fov = 60;
    nearClip = 0.3f;
    farClip = 1000;
  }
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
  const Transform& t = camera->GetTransform();
  Quat rot = t.Rotation();
  view.hasCamera = true;
  view.position = t.Position();
  view.forward = (rot * Vec3::Forward()).Normalized();
  view.right = (rot * Vec3::Right()).Normalized();
  view.up = (rot * Vec3::Up()).Normalized();
  view.view = Mat4::View(view.position, rot);
  view.projection = Mat4::Perspective(fov, aspect, nearClip, farClip);
  view.viewProjection = view.projection * view.view;
  view.background = camera->backgroundColor;
  _tanHalfFov = std::tan(fov * kDeg2Rad * 0.5f);

  // Clip planes from the rows of the view-projection matrix, normalised so distances are in units.
  const Mat4& m = view.viewProjection;
  // Storage is column first, so a row gathers element r of each column.
  auto row = [&](int r) { return Vec4{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Vec4 a, Vec4 b, float s) { return Vec4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s}; };
  // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Adding or
  // subtracting a row from the w row turns each bound into a plane whose value is non-negative
  // inside.
  _planes[0] = add(r3, r0, 1);
  _planes[1] = add(r3, r0, -1);
  _planes[2] = add(r3, r1, 1);
  _planes[3] = add(r3, r1, -1);
  _planes[4] = add(r3, r2, 1);
  _planes[5] = add(r3, r2, -1);
  for (Vec4& p : _planes) {
    float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Without this the result could not be compared with a radius. Plane (0, 0, 2, -4) becomes (0,
    // 0, 1, -2), which reads 3 at z = 5.
    if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
  }
}

void DrawList::EmitMeshes(CameraPass& pass, uint32_t mask) {
  _order.clear();
  // Sorts small key and index pairs instead of the much larger items.
  for (uint32_t i = 0; i < _items.size(); ++i) {
    const MeshItem& it = _items[i];
    if (!(it.layerBit & mask)) continue;
    bool visible = true;
    for (const Vec4& p : _planes)
      if (p.x * it.center.x + p.y * it.center.y + p.z * it.center.z + p.w < -it.radius) {
        visible = false;
        break;
      }
    if (!visible) {
      ++_culled;
      ++pass.culled;
      continue;
    }
    float viewDepth = Dot(it.center - pass.view.position, pass.view.forward);
    // Radius over the half height of the view at that depth: 0.1 is about 50 pixels on a phone, where
    // the coarse outline's segments are still under 15 pixels long.
    constexpr float kCoarseBelow = 0.1f;
    // With a 60 degree field of view the factor is 0.577, so a half extent of 0.5 has a limit of
    // 0.577 at depth 10 and goes coarse, but 0.462 at depth 8 and stays full. The lower bound on
    // depth keeps the limit positive for centres at or behind the eye.
    bool coarse = MeshBuilder::HasCoarseDetail(it.mesh) && it.lodRadius < kCoarseBelow * std::max(viewDepth, 1e-3f) * _tanHalfFov;
    uint64_t depth = DepthBits(viewDepth);
    uint64_t mesh = static_cast<uint64_t>(it.mesh) & 0x3F, tex = it.texture, detail = coarse ? 1 : 0;
    // Bit 63 puts transparent items last. Opaque keys rank mesh, detail and texture above depth,
    // which favours large batches. Transparent keys rank inverted depth first, since blending
    // needs far before near: depth 2 (0x40000000) inverts to less than depth 1 (0x3F800000) and
    // sorts ahead. The fields must not overlap: mesh has 6 bits, detail 1, texture 16 and depth
    // 32.
    uint64_t key = it.transparent
                       ? (uint64_t{1} << 63) | ((~depth & 0xFFFFFFFFu) << 31) | (mesh << 25) | (detail << 24) | (tex << 8)
                       : (mesh << 57) | (detail << 56) | (tex << 40) | (depth << 8);
    _order.push_back({key, i});
  }
  std::sort(_order.begin(), _order.end(), [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });

  pass.firstBatch = static_cast<uint32_t>(_batches.size());
  for (const SortEntry& e : _order) {
    const MeshItem& it = _items[e.item];
    // Reads the detail bit back from where the key put it, which differs between the two layouts.
    const MeshDetail detail = (e.key >> (it.transparent ? 24 : 56)) & 1 ? MeshDetail::Coarse : MeshDetail::Full;
    // Looks only at batches of this pass. Extending one from the previous camera would leave its
    // instances outside this pass's range.
    DrawBatch* last = _batches.size() > pass.firstBatch ? &_batches.back() : nullptr;
    // Only neighbours in sorted order merge, so transparent items A, B, A by distance make three
    // batches and keep their blending order.
    if (!last || last->mesh != it.mesh || last->detail != detail || last->texture != it.texture ||
        last->transparent != it.transparent) {
      _batches.push_back({it.mesh, detail, it.texture, it.transparent, static_cast<uint32_t>(_instances.size()), 0});
      last = &_batches.back();
    }
    ++last->count;
    _instances.push_back(it.instance);
  }
  pass.batchCount = static_cast<uint32_t>(_batches.size()) - pass.firstBatch;
}

// Shadows do not depend on the camera: they are worked out once and shared out by layer.
void DrawList::GatherShadows() {
  _gatheredShadows.clear();
  _shadowBits.clear();
  if (_pendingShadows.empty()) return;
  bool probing = false;
  for (const PendingShadow& s : _pendingShadows) probing |= s.shadow->probeGround;
  _ground.clear();
  // The ground boxes are built only when some shadow probes, and are then shared by all of them.
  if (probing)
    for (uint32_t i = 0; i < _items.size(); ++i) {
      const MeshItem& it = _items[i];
      if (!IsGroundMesh(it.mesh) || it.transparent) continue;
      Mat4 m;
      std::memcpy(&m.m[0][0], it.instance.model, sizeof it.instance.model);
      _ground.push_back({Transformed(_art->LocalBounds(it.mesh), m), i});
    }
  for (const PendingShadow& s : _pendingShadows) {
    const BlobShadow& b = *s.shadow;
    Vec3 origin = s.model.Translation();
    if (!Finite(origin)) continue;
    float ground = b.groundHeight;
    if (b.probeGround) {
      // A little tolerance: a blob resting on a platform sits exactly on its top.
      constexpr float kTolerance = 0.05f;
      float best = -INFINITY;
      for (const GroundBox& box : _ground) {
        // Skips the caster's own subtree, so a character does not shade its own body. With a range
        // of 3 to 5, items 3 and 4 are passed over.
        if (box.item >= s.itemsBegin && box.item < s.itemsEnd) continue;
        const Bounds& g = box.bounds;
        if (origin.x < g.min.x || origin.x > g.max.x || origin.z < g.min.z || origin.z > g.max.z) continue;
        // Keeps the highest top that is not above the origin. With the origin at y = 2, tops at 0
        // and 1.5 give 1.5, and a top at 3 is ignored.
        if (g.max.y <= origin.y + kTolerance && g.max.y > best) best = g.max.y;
      }
      if (best > -INFINITY) ground = best;
    }
    float height = std::max(origin.y - ground, 0.0f);
    // A fade height of zero or less turns fading off.
    float fade = b.fadeHeight > 0 ? Clamp01(height / b.fadeHeight) : 0.0f;
    float opacity = Clamp01(b.opacity) * (1 - fade);
    // At height 4 with a fade height of 8, fade is 0.5, so the default opacity 0.35 drops to 0.175
    // and the radius 0.55 grows by 17.5 percent to about 0.646.
    float radius = b.radius * std::max(ColumnLength(s.model, 0), ColumnLength(s.model, 2)) * (1 + 0.35f * fade);
    if (opacity <= 0.001f || !(radius > 0) || !std::isfinite(radius)) continue;
    _gatheredShadows.push_back({{origin.x, ground, origin.z}, radius, opacity, {0, 0, 0}});
    // Parallel to _gatheredShadows: both must be pushed together, since Build reads them with one
    // index.
    _shadowBits.push_back(s.layerBit);
  }
}

}  // namespace mb
