/*
 * Keeps the generated look together with a bounding box per mesh kind and a version number that
 * lets a renderer notice changes. Both setters end in Changed, which draws the next number from
 * one process-wide counter, so versions differ between instances too. The public constructor takes
 * the world's service slot only if it is free.
 */
#include "engine/render/RenderArt.h"

#include <atomic>

#include "engine/core/World.h"

namespace mb {

namespace {
std::atomic<uint64_t> gLastVersion{0};
}  // namespace

RenderArt::RenderArt() {
  for (size_t k = 0; k < _bounds.size(); ++k) _bounds[k] = MeshBuilder::LocalBounds(static_cast<MeshKind>(k));
  _version = ++gLastVersion;
}

RenderArt::RenderArt(World& world) : RenderArt() {
  _world = &world;
  if (!world.Get<RenderArt>()) world.Provide<RenderArt>(this);
}

RenderArt::~RenderArt() {
  // Clears the slot only when this object holds it, since another instance may be the registered
  // one.
  if (_world && _world->Get<RenderArt>() == this) _world->Provide<RenderArt>(nullptr);
}

void RenderArt::SetMeshShapes(const MeshShapes& shapes) {
  _shapes = shapes;
  // Only the shaped kinds change; measuring them costs one build each.
  for (MeshKind kind : {MeshKind::Disc, MeshKind::Blob})
    _bounds[static_cast<size_t>(kind)] = MeshBuilder::Measure(MeshBuilder::Build(kind, MeshDetail::Full, _shapes));
  Changed();
}

void RenderArt::SetFaceSheet(FaceSheet sheet) {
  _faces = std::move(sheet);
  Changed();
}

const Bounds& RenderArt::LocalBounds(MeshKind kind) const {
  static const Bounds unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  size_t i = static_cast<size_t>(kind);
  return i < _bounds.size() ? _bounds[i] : unit;
}

void RenderArt::Changed() { _version = ++gLastVersion; }

const RenderArt& RenderArt::Of(const World& world) {
  static const RenderArt defaults;
  const RenderArt* art = world.Get<RenderArt>();
  return art ? *art : defaults;
}

}  // namespace mb
