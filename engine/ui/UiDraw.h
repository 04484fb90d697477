// What the UI system hands the renderer each frame: screen-space triangles (pixels, y up from the
// bottom-left), in draw order, in batches that share a texture, a clip rectangle and a camera (the
// camera of a camera-mode canvas, which draws them in its pass; none for overlay canvases).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace mb {

enum class UiTextureId : uint8_t { Atlas = 0, Font = 1, Count };

struct UiVertex {
  float x, y;      // screen pixels
  float u, v;      // texture coordinates, v down from the top row
  uint32_t rgba;   // straight alpha, r in the lowest byte
};

struct UiBatch {
  UiTextureId texture = UiTextureId::Atlas;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool clipped = false;
  Rect clip{};  // screen pixels, when clipped
  ObjectId camera{};  // the camera whose pass draws the batch; empty for the overlay
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

// An RGBA8 texture the renderer uploads again whenever `version` changes.
struct UiTexture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t version = 0;
};

inline uint32_t PackColor(Color c) {
  auto b = [](float f) { return static_cast<uint32_t>(Clamp01(f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// Collects the quads of one graphic in its local space and emits them transformed and clipped.
class UiMeshBuilder {
 public:
  // Local space of the element -> screen pixels.
  void Begin(UiDrawList& list, const Mat4& localToScreen, bool clipped, Rect clip, UiTextureId texture);
  void SetTexture(UiTextureId texture);
  // The camera whose pass draws what follows (empty: the overlay); kept across Begin calls.
  void SetCamera(ObjectId camera) { _camera = camera; }
  // Corners in order lower-left, lower-right, upper-right, upper-left; uv likewise.
  void Quad(const Vec2 p[4], const Vec2 uv[4], Color color);
  void Rect(const ::mb::Rect& r, Vec2 uvMin, Vec2 uvMax, Color color);
  // A fan from `center` through `points` (radial fills).
  void Fan(Vec2 center, Vec2 uvCenter, const Vec2* points, const Vec2* uvs, int count, Color color);

 private:
  void EnsureBatch();
  uint32_t Vertex(Vec2 p, Vec2 uv, uint32_t rgba);
  UiDrawList* _list = nullptr;
  Mat4 _m;
  bool _clipped = false;
  ::mb::Rect _clip{};
  UiTextureId _texture = UiTextureId::Atlas;
  ObjectId _camera{};
};

}  // namespace mb
