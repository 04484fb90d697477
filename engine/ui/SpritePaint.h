// Signed-distance shapes for sprite painters (SpriteAtlas::Add): distances in cell pixels, negative
// inside, and the two ways of turning them into colour with a one-pixel soft edge.
#pragma once

#include "engine/core/Math.h"

namespace mb::paint {

float Circle(Vec2 p, Vec2 centre, float radius);
// A box of half extents `half` whose corners are rounded by `radius`.
float Box(Vec2 p, Vec2 centre, Vec2 half, float radius);
// A capsule: the segment a-b thickened by `radius`.
float Segment(Vec2 p, Vec2 a, Vec2 b, float radius);
// A five-pointed star, a point up, of outer radius `radius`; its valleys lie at `innerRatio` of it.
float Star(Vec2 p, Vec2 centre, float radius, float innerRatio);

inline float Union(float a, float b) { return a < b ? a : b; }
inline float Subtract(float a, float b) { return a > -b ? a : -b; }

// Coverage of a distance: 1 well inside, 0 well outside, a linear edge one pixel wide.
inline float Cover(float d) { return Clamp01(0.5f - d); }
// `c` with its alpha scaled by the coverage of `d`.
inline Color Fill(Color c, float d) { return {c.r, c.g, c.b, c.a * Cover(d)}; }
// `top` over `bottom`, straight (not premultiplied) alpha.
Color Over(Color top, Color bottom);

}  // namespace mb::paint
