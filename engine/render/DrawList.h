// One frame's worth of drawing, gathered from the world on the CPU without touching GL: one pass per
// enabled camera (lowest depth first), each with its view, its look (fog and light) and the drawables
// on its culling mask's layers that it can see, grouped into instanced batches. The passes' instances
// share one buffer per kind, so the renderer uploads each kind once a frame. Tests read it to check
// culling and batching.
//
// Build walks every loaded scene once, whatever the number of cameras. Its buffers keep their capacity
// between frames, so a steady scene builds without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"

namespace mb {

class World;
class GameObject;
class BlobShadow;
class Light;
class RenderArt;

// Layouts are uploaded as they are: keep them in step with the vertex inputs of the shaders.
struct MeshInstance {
  float model[16];
  Color color;
  float params[4];  // sheen, lit (0 or 1), texture repeats x, y
  float glint[4];   // body glint strength, its trail in radians (signed by the turn), unused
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

// What one camera draws: ranges into the DrawList's shared lists.
struct CameraPass {
  const Camera* camera = nullptr;
  FrameView view;
  RenderEnvironment environment;  // the world's look, with the camera's Light and fog choice applied
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  uint32_t firstBatch = 0, batchCount = 0;
  uint32_t firstFace = 0, faceCount = 0;
  uint32_t firstShadow = 0, shadowCount = 0;
  uint32_t firstParticle = 0, particleCount = 0;
  int culled = 0;
  // Draw calls of this pass's 3D objects: one per mesh batch, one each for its faces, shadows, particles.
  int DrawCallCount() const {
    return static_cast<int>(batchCount) + (faceCount ? 1 : 0) + (shadowCount ? 1 : 0) + (particleCount ? 1 : 0);
  }
};

class DrawList {
 public:
  DrawList();
  // Gathers the frame as every enabled camera on an active object sees it at `aspect` (width /
  // height). Without any camera the lists stay empty.
  void Build(World& world, float aspect);

  // In drawing order: by depth, ties in scene order.
  const std::vector<CameraPass>& Passes() const { return _passes; }
  // The main camera's pass, or null.
  const CameraPass* MainPass() const { return _mainPass >= 0 ? &_passes[static_cast<size_t>(_mainPass)] : nullptr; }
  // The main camera's view; without a main camera hasCamera is false and the background black.
  const FrameView& View() const { return _mainPass >= 0 ? _passes[static_cast<size_t>(_mainPass)].view : _noView; }
  // The main camera's look (the world's look without one).
  const RenderEnvironment& Environment() const {
    return _mainPass >= 0 ? _passes[static_cast<size_t>(_mainPass)].environment : _environment;
  }
  // Every pass's batches, pass after pass. Inside a pass: opaque batches first (by mesh, detail and
  // texture, nearest instances first inside each), then the transparent ones farthest first. Round
  // meshes covering little of the screen use their coarse detail.
  const std::vector<DrawBatch>& MeshBatches() const { return _batches; }
  const std::vector<MeshInstance>& MeshInstances() const { return _instances; }
  const std::vector<FaceInstance>& Faces() const { return _faces; }
  const std::vector<ShadowInstance>& Shadows() const { return _shadows; }
  const std::vector<ParticleInstance>& Particles() const { return _particles; }
  // Index 0 is "no texture".
  const std::string& TextureName(uint16_t index) const { return _textureNames[index]; }
  size_t TextureCount() const { return _textureNames.size(); }

  // The draw calls the renderer makes for this list's 3D objects: the sum over the passes.
  int DrawCallCount() const;
  // Mesh renderers left out because they are outside a view (counted per pass; not those off its mask).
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
    uint32_t layerBit;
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
    uint32_t layerBit;
  };
  struct GatheredFace {
    FaceInstance instance;
    Vec4 sphere;  // centre and radius
    uint32_t layerBit;
  };
  struct ParticleRun {  // one system's particles in _gatheredParticles
    uint32_t first, count, layerBit;
  };
  struct LightItem {
    const Light* light;
    Vec3 direction;
    uint32_t layerBit;
  };
  struct SortEntry {
    uint64_t key;
    uint32_t item;
  };

  void Visit(GameObject& object);
  void SetupView(CameraPass& pass, float aspect);
  void EmitMeshes(CameraPass& pass, uint32_t mask);
  void GatherShadows();
  uint16_t TextureIndex(const std::string& name);

  FrameView _noView;
  RenderEnvironment _environment;  // the world's
  const RenderSettings* _foundSettings = nullptr;
  const RenderArt* _art = nullptr;  // the mesh boxes of this build
  std::vector<const Camera*> _cameras;
  std::vector<CameraPass> _passes;
  int _mainPass = -1;
  std::vector<MeshItem> _items;
  std::vector<SortEntry> _order;
  std::vector<PendingShadow> _pendingShadows;
  std::vector<GroundBox> _ground;
  std::vector<GatheredFace> _gatheredFaces;
  std::vector<ShadowInstance> _gatheredShadows;
  std::vector<uint32_t> _shadowBits;  // layer bit of each gathered shadow
  std::vector<ParticleInstance> _gatheredParticles;
  std::vector<ParticleRun> _particleRuns;
  std::vector<LightItem> _lights;
  std::vector<DrawBatch> _batches;
  std::vector<MeshInstance> _instances;
  std::vector<FaceInstance> _faces;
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
