#include "engine/ui/UiDraw.h"

namespace mb {

void UiMeshBuilder::Begin(UiDrawList& list, const Mat4& localToScreen, bool clipped, ::mb::Rect clip,
                          UiTextureId texture) {
  _list = &list;
  _m = localToScreen;
  _clipped = clipped;
  _clip = clip;
  _texture = texture;
}

void UiMeshBuilder::SetTexture(UiTextureId texture) { _texture = texture; }

void UiMeshBuilder::EnsureBatch() {
  auto& b = _list->batches;
  if (!b.empty()) {
    UiBatch& last = b.back();
    if (last.texture == _texture && last.clipped == _clipped && (!_clipped || last.clip == _clip)) return;
  }
  UiBatch nb;
  nb.texture = _texture;
  nb.firstIndex = static_cast<uint32_t>(_list->indices.size());
  nb.clipped = _clipped;
  nb.clip = _clip;
  b.push_back(nb);
}

uint32_t UiMeshBuilder::Vertex(Vec2 p, Vec2 uv, uint32_t rgba) {
  Vec3 s = _m.MultiplyPoint({p.x, p.y, 0});
  _list->vertices.push_back({s.x, s.y, uv.x, uv.y, rgba});
  return static_cast<uint32_t>(_list->vertices.size() - 1);
}

void UiMeshBuilder::Quad(const Vec2 p[4], const Vec2 uv[4], Color color) {
  if (color.a <= 0) return;
  EnsureBatch();
  uint32_t rgba = PackColor(color);
  uint32_t i0 = Vertex(p[0], uv[0], rgba), i1 = Vertex(p[1], uv[1], rgba), i2 = Vertex(p[2], uv[2], rgba),
           i3 = Vertex(p[3], uv[3], rgba);
  auto& idx = _list->indices;
  idx.insert(idx.end(), {i0, i1, i2, i0, i2, i3});
  _list->batches.back().indexCount += 6;
}

void UiMeshBuilder::Rect(const ::mb::Rect& r, Vec2 uvMin, Vec2 uvMax, Color color) {
  Vec2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  // Texture rows run top to bottom, rectangles bottom to top.
  Vec2 uv[4] = {{uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
  Quad(p, uv, color);
}

void UiMeshBuilder::Fan(Vec2 center, Vec2 uvCenter, const Vec2* points, const Vec2* uvs, int count, Color color) {
  if (color.a <= 0 || count < 2) return;
  EnsureBatch();
  uint32_t rgba = PackColor(color);
  uint32_t c = Vertex(center, uvCenter, rgba);
  uint32_t prev = Vertex(points[0], uvs[0], rgba);
  auto& idx = _list->indices;
  for (int i = 1; i < count; ++i) {
    uint32_t cur = Vertex(points[i], uvs[i], rgba);
    idx.insert(idx.end(), {c, prev, cur});
    _list->batches.back().indexCount += 3;
    prev = cur;
  }
}

}  // namespace mb
