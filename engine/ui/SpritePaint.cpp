#include "engine/ui/SpritePaint.h"

#include <algorithm>
#include <cmath>

namespace mb::paint {

float Circle(Vec2 p, Vec2 centre, float radius) { return (p - centre).Length() - radius; }

float Box(Vec2 p, Vec2 centre, Vec2 half, float radius) {
  // Measured from the centre of the corner arc: with half 10 and radius 3, a point 12 right of the
  // centre gives d.x = 5, so 5 - 3 = 2 outside.
  Vec2 d{std::fabs(p.x - centre.x) - half.x + radius, std::fabs(p.y - centre.y) - half.y + radius};
  Vec2 q{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return q.Length() + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float radius) {
  Vec2 pa = p - a, ba = b - a;
  float h = Clamp01((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
  return (pa - ba * h).Length() - radius;
}

float Star(Vec2 p, Vec2 centre, float radius, float innerRatio) {
  Vec2 q = p - centre;
  float angle = std::atan2(q.x, q.y);  // 0 at the top
  float sector = 2 * kPi / 5;
  float a = std::fmod(angle + 2 * kPi + sector / 2, sector) - sector / 2;
  float len = q.Length();
  // Folded into the right half of one point's sector: the distance to its edge from tip to valley,
  // signed by the side of the edge.
  Vec2 local{std::fabs(std::sin(a)) * len, std::cos(a) * len};
  Vec2 tip{0, radius};
  Vec2 valley{std::sin(sector / 2) * radius * innerRatio, std::cos(sector / 2) * radius * innerRatio};
  Vec2 e = valley - tip, w = local - tip;
  float t = Clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
  float d = (w - e * t).Length();
  float side = e.x * w.y - e.y * w.x;
  return side > 0 ? d : -d;  // negative inside, as every shape here
}

Color Over(Color top, Color bottom) {
  float a = top.a + bottom.a * (1 - top.a);
  // Two fully transparent layers would make mix divide by zero.
  if (a <= 0) return Color::Clear();
  auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

}  // namespace mb::paint
