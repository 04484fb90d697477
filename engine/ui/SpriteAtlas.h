// The game's icons and panels, drawn by our own code into one RGBA atlas at start: coin, video ad,
// star full and empty, lock, finger, gear, back arrow, ring, circle, white, and a rounded panel
// (sliced). Sprites are found by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiDraw.h"

namespace mb {

struct Sprite {
  std::string name;
  Vec2 uvMin, uvMax;      // in the atlas, v down
  Vec2 size;              // pixels in the atlas
  float border = 0;       // sliced sprites: corner size in atlas pixels
};

class SpriteAtlas {
 public:
  SpriteAtlas();  // draws every sprite
  const Sprite* Find(std::string_view name) const;
  const UiTexture& Texture() const { return _texture; }
  const std::vector<Sprite>& Sprites() const { return _sprites; }

 private:
  UiTexture _texture;
  std::vector<Sprite> _sprites;
};

}  // namespace mb
