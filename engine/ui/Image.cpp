/*
 * Turns a sprite and a rectangle into quads or a fan, according to the image type. Populate first
 * finds the sprite and shrinks the rectangle if the aspect is to be kept, then one branch emits
 * the geometry. Positions and texture coordinates derive from the same 0..1 fractions in the
 * filled modes, so a partial fill crops the sprite instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Serialization.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSystem.h"

namespace mb {

template <>
struct EnumNames<ImageType> {
  static constexpr const char* names[] = {"Simple", "Sliced", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr const char* names[] = {"Horizontal", "Vertical", "Radial360"};
};

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("color", &Image::color);
  t.Field("raycastTarget", &Image::raycastTarget);
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::type);  // "type" names the component in scene files
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("fillAmount", &Image::_fillAmount);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

namespace {
// Sprite v runs down while t.y runs up, hence the swapped v ends: t.y = 0 gives uvMax.y, the
// sprite's bottom edge.
Vec2 UvAt(const Sprite& s, Vec2 t) {  // t in 0..1 with y up
  return {Lerp(s.uvMin.x, s.uvMax.x, t.x), Lerp(s.uvMax.y, s.uvMin.y, t.y)};
}
}  // namespace

void Image::Populate(UiMeshBuilder& b, const Rect& rectIn, Color c, UiSystem& ui) {
  const Sprite* s = ui.Atlas().Find(sprite);
  if (!s) s = ui.Atlas().Find("White");
  Rect rect = rectIn;
  if (preserveAspect && s->size.y > 0 && rect.height > 0) {
    float aspect = s->size.x / s->size.y;
    // A square sprite in a 200 x 100 rectangle takes this branch: the width becomes 100 and x
    // moves by 50 to stay centred.
    if (rect.width / rect.height > aspect) {
      float w = rect.height * aspect;
      rect.x += (rect.width - w) * 0.5f;
      rect.width = w;
    } else {
      float h = rect.width / aspect;
      rect.y += (rect.height - h) * 0.5f;
      rect.height = h;
    }
  }
  b.SetTexture(UiTextureId::Atlas);
  if (type == ImageType::Simple) {
    b.Rect(rect, s->uvMin, s->uvMax, c);
    return;
  }
  if (type == ImageType::Sliced && s->border > 0) {
    // Nine patches: corners keep their size, edges and centre stretch.
    float corner = std::min({s->border * pixelsPerUnitMultiplier, rect.width * 0.5f, rect.height * 0.5f});
    // Taken from the full border even when the corner was shrunk to fit, so small rectangles scale
    // the corner art down rather than cut it.
    float bu = s->border / s->size.x, bv = s->border / s->size.y;
    float xs[4] = {rect.x, rect.x + corner, rect.x + rect.width - corner, rect.x + rect.width};
    float ys[4] = {rect.y, rect.y + corner, rect.y + rect.height - corner, rect.y + rect.height};
    // UvAt is separable: the atlas coordinates of the four columns and four rows.
    float us[4], vs[4];
    const float ts[4][2] = {{0, 0}, {bu, bv}, {1 - bu, 1 - bv}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
      Vec2 uv = UvAt(*s, {ts[k][0], ts[k][1]});
      us[k] = uv.x;
      vs[k] = uv.y;
    }
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Once corners meet, the middle column or row has no extent and is skipped.
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        Vec2 p[4] = {{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
        Vec2 uv[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
        b.Quad(p, uv, c);
      }
    return;
  }
  // Also reached by a sliced image whose sprite has no border, which is drawn as a plain quad.
  if (type != ImageType::Filled) {
    b.Rect(rect, s->uvMin, s->uvMax, c);
    return;
  }
  // The described field binds directly to _fillAmount, so the value is clamped at the point of
  // use.
  float amount = Clamp01(_fillAmount);
  if (amount <= 0) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    bool horizontal = fillMethod == FillMethod::Horizontal;
    float t0 = 0, t1 = amount;
    // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1, the right or the top.
    if (fillOrigin == 1) {
      t0 = 1 - amount;
      t1 = 1;
    }
    Vec2 a = horizontal ? Vec2{t0, 0} : Vec2{0, t0};
    Vec2 z = horizontal ? Vec2{t1, 1} : Vec2{1, t1};
    Vec2 p[4] = {{rect.x + rect.width * a.x, rect.y + rect.height * a.y},
                 {rect.x + rect.width * z.x, rect.y + rect.height * a.y},
                 {rect.x + rect.width * z.x, rect.y + rect.height * z.y},
                 {rect.x + rect.width * a.x, rect.y + rect.height * z.y}};
    Vec2 uv[4] = {UvAt(*s, a), UvAt(*s, {z.x, a.y}), UvAt(*s, z), UvAt(*s, {a.x, z.y})};
    b.Quad(p, uv, c);
    return;
  }
  // Radial: a fan from the centre, starting at the origin side, sweeping `amount` of a full turn.
  constexpr int kSteps = 48;
  Vec2 pts[kSteps + 1], uvs[kSteps + 1];
  // Each origin step adds a quarter turn: 1 is right, 2 top, 3 left.
  float start = -kPi / 2 + static_cast<float>(fillOrigin % 4) * (kPi / 2);  // 0: bottom
  float dir = fillClockwise ? -1.0f : 1.0f;
  // A quarter fill gives 13 points and a full one 49, exactly the array size. The minimum of 2
  // keeps n - 1 above zero in the division below.
  int n = std::max(2, static_cast<int>(std::ceil(kSteps * amount)) + 1);
  for (int i = 0; i < n; ++i) {
    float a = start + dir * 2 * kPi * amount * static_cast<float>(i) / static_cast<float>(n - 1);
    // Project the direction onto the rectangle's border so the fill covers the corners.
    float cx = std::cos(a), cy = std::sin(a);
    // The larger component is stretched to 1, so 45 degrees lands on the corner (1, 1). It never
    // falls below about 0.7, so the division holds.
    float k = 1.0f / std::max(std::fabs(cx), std::fabs(cy));
    Vec2 t{0.5f + 0.5f * cx * k, 0.5f + 0.5f * cy * k};
    pts[i] = {rect.x + rect.width * t.x, rect.y + rect.height * t.y};
    uvs[i] = UvAt(*s, t);
  }
  b.Fan(rect.Center(), UvAt(*s, {0.5f, 0.5f}), pts, uvs, n, c);
}

}  // namespace mb
