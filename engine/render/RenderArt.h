// The look of a world's generated content that a game supplies: the shapes of the generated meshes
// (MeshShapes) and the face sheet FaceSprites show. Set it at start-up, before the first frame is
// drawn; a renderer picks later changes up at its next frame (remaking its meshes). A service
// (world.Get<RenderArt>()) that the Engine owns; a world without one, and one whose game set
// nothing, draws the engine's plain shapes and no faces.
#pragma once

#include <array>
#include <cstdint>

#include "engine/physics/Bounds.h"
#include "engine/render/FaceSheet.h"
#include "engine/render/Mesh.h"

namespace mb {

class World;

class RenderArt {
 public:
  explicit RenderArt(World& world);  // the world's service while it lives
  ~RenderArt();
  RenderArt(const RenderArt&) = delete;
  RenderArt& operator=(const RenderArt&) = delete;

  void SetMeshShapes(const MeshShapes& shapes);
  void SetFaceSheet(FaceSheet sheet);
  const MeshShapes& Shapes() const { return _shapes; }
  const FaceSheet& Faces() const { return _faces; }
  // The box every vertex of the mesh lies in, for these shapes.
  const Bounds& LocalBounds(MeshKind kind) const;
  // Different after every change, and between any two RenderArts.
  uint64_t Version() const { return _version; }

  // The world's RenderArt, or the engine's defaults when it has none.
  static const RenderArt& Of(const World& world);

 private:
  RenderArt();
  void Changed();

  World* _world = nullptr;
  MeshShapes _shapes;
  FaceSheet _faces;
  std::array<Bounds, static_cast<size_t>(MeshKind::Count)> _bounds{};
  uint64_t _version = 0;
};

}  // namespace mb
