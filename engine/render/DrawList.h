// One frame's worth of drawing, gathered from the world on the CPU without touching GL: the main
// camera's view, the look (fog and light), and the visible drawables grouped into instanced batches.
// The renderer uploads and draws it; tests read it to check culling and batching.
//
// Build walks every loaded scene once. Its buffers keep their capacity between frames, so a steady
// scene builds without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"

namespace mb {

class World;
class GameObject;
class BlobShadow;
class Camera;

// Layouts are uploaded as they are: keep them in step with the vertex inputs of the shaders.
struct MeshInstance {
  float model[16];
  Color color;
  float params[4];  // sheen, lit (0 or 1), texture repeats x, y
};
struct FaceInstance {
  float model[16];
  Color color;
  Color cheek;
  float params[4];  // expression, unused
};
struct ShadowInstance {
  Vec3 center;  // on the ground
  float radius;
  float opacity;
  float pad[3];
};
struct ParticleInstance {
  Vec3 position;  // world space
  float size;
  Color color;
  float rotation;  // radians about the view axis
  float pad[3];
};

// A run of instances drawn by one call. `texture` indexes DrawList::TextureName.
struct DrawBatch {
  MeshKind mesh = MeshKind::Box;
  MeshDetail detail = MeshDetail::Full;
  uint16_t texture = 0;
  bool transparent = false;
  uint32_t first = 0;
  uint32_t count = 0;
};

struct FrameView {
  bool hasCamera = false;
  Mat4 view;
  Mat4 projection;
  Mat4 viewProjection;
  Vec3 position;
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  Color background{0, 0, 0, 1};
};

class DrawList {
 public:
  DrawList();
  // Gathers the frame as the main camera sees it at `aspect` (width / height). Without a main camera
  // the lists stay empty and the background is black.
  void Build(World& world, float aspect);

  const FrameView& View() const { return _view; }
  const RenderEnvironment& Environment() const { return _environment; }
  // Opaque batches first (by mesh, detail and texture, nearest instances first inside each), then
  // the transparent ones farthest first. Round meshes covering little of the screen use their coarse
  // detail.
  const std::vector<DrawBatch>& MeshBatches() const { return _batches; }
  const std::vector<MeshInstance>& MeshInstances() const { return _instances; }
  const std::vector<FaceInstance>& Faces() const { return _faces; }
  const std::vector<ShadowInstance>& Shadows() const { return _shadows; }
  const std::vector<ParticleInstance>& Particles() const { return _particles; }
  // Index 0 is "no texture".
  const std::string& TextureName(uint16_t index) const { return _textureNames[index]; }
  size_t TextureCount() const { return _textureNames.size(); }

  // The draw calls the renderer makes for this list: one per mesh batch, one each for all faces, all
  // shadows and all particles.
  int DrawCallCount() const;
  // Mesh renderers left out because they are outside the view.
  int CulledCount() const { return _culled; }

 private:
  struct MeshItem {
    MeshInstance instance;
    Vec3 center;
    float radius;      // bounding sphere
    float lodRadius;   // the larger half extent: how big it looks
    MeshKind mesh;
    uint16_t texture;
    bool transparent;
  };
  struct GroundBox {
    Bounds bounds;
    uint32_t item;
  };
  struct PendingShadow {
    const BlobShadow* shadow;
    Mat4 model;
    uint32_t itemsBegin;  // the caster's own meshes: never its ground
    uint32_t itemsEnd;
  };
  struct SortEntry {
    uint64_t key;
    uint32_t item;
  };

  void Visit(GameObject& object);
  void SetupView(float aspect);
  void EmitMeshes();
  void EmitShadows();
  uint16_t TextureIndex(const std::string& name);

  FrameView _view;
  RenderEnvironment _environment;
  const Camera* _camera = nullptr;
  const RenderSettings* _foundSettings = nullptr;
  std::vector<MeshItem> _items;
  std::vector<SortEntry> _order;
  std::vector<PendingShadow> _pendingShadows;
  std::vector<GroundBox> _ground;
  std::vector<DrawBatch> _batches;
  std::vector<MeshInstance> _instances;
  std::vector<FaceInstance> _faces;
  std::vector<Vec4> _faceSpheres;  // centre and radius of each gathered face
  std::vector<ShadowInstance> _shadows;
  std::vector<ParticleInstance> _particles;
  std::vector<std::string> _textureNames;
  Vec4 _planes[6];
  float _tanHalfFov = 1;
  int _culled = 0;
  bool _warnedBadCamera = false;
  bool _warnedBadTransform = false;
};

}  // namespace mb
