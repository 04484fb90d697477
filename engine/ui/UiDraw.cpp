/*
 * Appends quads, rectangles and fans to one draw list, transforming their points to screen space
 * on the way. Begin must come first: it sets the list, the matrix and the state that batches
 * depend on. Each shape then asks EnsureBatch for a batch matching that state and adds its indices
 * to it. A batch is a range of the shared index array, so shapes land in draw order.
 */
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

// Only the last batch can be extended: joining an earlier one would change the draw order and
// break its contiguous index range.
void UiMeshBuilder::EnsureBatch() {
  auto& b = _list->batches;
  if (!b.empty()) {
    UiBatch& last = b.back();
    // The clip rectangle counts only when clipping is on, so a leftover difference in it does not
    // split unclipped batches.
    if (last.texture == _texture && last.camera == _camera && last.clipped == _clipped && (!_clipped || last.clip == _clip))
      return;
  }
  UiBatch nb;
  nb.texture = _texture;
  nb.firstIndex = static_cast<uint32_t>(_list->indices.size());
  nb.clipped = _clipped;
  nb.clip = _clip;
  nb.camera = _camera;
  b.push_back(nb);
}

// The matrix applied to (x, y, 0, 1); only x and y reach the screen.
uint32_t UiMeshBuilder::Vertex(Vec2 p, Vec2 uv, uint32_t rgba) {
  const float x = _m.m[0][0] * p.x + _m.m[1][0] * p.y + _m.m[3][0];
  const float y = _m.m[0][1] * p.x + _m.m[1][1] * p.y + _m.m[3][1];
  _list->vertices.push_back({x, y, uv.x, uv.y, rgba});
  return static_cast<uint32_t>(_list->vertices.size() - 1);
}

void UiMeshBuilder::Quad(const Vec2 p[4], const Vec2 uv[4], Color color) {
  // Leaving before EnsureBatch keeps invisible quads from opening an empty batch.
  if (color.a <= 0) return;
  EnsureBatch();
  const uint32_t rgba = PackColor(color);
  // Grown once per quad and written in place: this runs for every quad of every frame.
  auto& verts = _list->vertices;
  const size_t base = verts.size();
  verts.resize(base + 4);
  UiVertex* out = verts.data() + base;
  for (int k = 0; k < 4; ++k)
    out[k] = {_m.m[0][0] * p[k].x + _m.m[1][0] * p[k].y + _m.m[3][0],
              _m.m[0][1] * p[k].x + _m.m[1][1] * p[k].y + _m.m[3][1], uv[k].x, uv[k].y, rgba};
  auto& idx = _list->indices;
  const size_t ib = idx.size();
  idx.resize(ib + 6);
  uint32_t* o = idx.data() + ib;
  const auto i0 = static_cast<uint32_t>(base);
  // Two triangles share the diagonal from corner 0 to corner 2: with base 8 the indices are 8, 9,
  // 10 and 8, 10, 11.
  o[0] = i0;
  o[1] = i0 + 1;
  o[2] = i0 + 2;
  o[3] = i0;
  o[4] = i0 + 2;
  o[5] = i0 + 3;
  _list->batches.back().indexCount += 6;
}

void UiMeshBuilder::Rect(const ::mb::Rect& r, Vec2 uvMin, Vec2 uvMax, Color color) {
  Vec2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  // Texture rows run top to bottom, rectangles bottom to top.
  Vec2 uv[4] = {{uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
  Quad(p, uv, color);
}

void UiMeshBuilder::Fan(Vec2 center, Vec2 uvCenter, const Vec2* points, const Vec2* uvs, int count, Color color) {
  // One triangle needs the centre and two points. The fan is not closed by itself: a full turn
  // needs its first point repeated at the end.
  if (color.a <= 0 || count < 2) return;
  EnsureBatch();
  const uint32_t rgba = PackColor(color);
  const uint32_t c = Vertex(center, uvCenter, rgba);
  const auto n = static_cast<size_t>(count);
  auto& verts = _list->vertices;
  verts.resize(c + 1 + n);
  // Taken after the resize, which may move the storage.
  UiVertex* out = verts.data() + c + 1;
  for (size_t k = 0; k < n; ++k)
    out[k] = {_m.m[0][0] * points[k].x + _m.m[1][0] * points[k].y + _m.m[3][0],
              _m.m[0][1] * points[k].x + _m.m[1][1] * points[k].y + _m.m[3][1], uvs[k].x, uvs[k].y, rgba};
  auto& idx = _list->indices;
  const size_t ib = idx.size();
  idx.resize(ib + 3 * (n - 1));
  uint32_t* o = idx.data() + ib;
  // n points give n - 1 triangles: 4 points make (c, c+1, c+2), (c, c+2, c+3) and (c, c+3, c+4), 9
  // indices.
  for (uint32_t k = 1; k < n; ++k, o += 3) {
    o[0] = c;
    o[1] = c + k;
    o[2] = c + k + 1;
  }
  _list->batches.back().indexCount += static_cast<uint32_t>(3 * (n - 1));
}

}  // namespace mb
