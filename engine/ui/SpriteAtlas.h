// The UI's sprites, found by name, in one RGBA atlas of 128 x 128 cells. The engine paints the plain
// shapes every UI uses (White, Panel: a rounded panel to slice, Circle, Ring); a game adds its own
// icons at start-up, each from a painter. Labels and images look sprites up as they lay out, so add
// them before the UI that shows them is built.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiDraw.h"

namespace mb {

struct Sprite {
  std::string name;
  Vec2 uvMin, uvMax;  // in the atlas, v down
  Vec2 size;          // pixels in the atlas
  float border = 0;   // sliced sprites: corner size in atlas pixels
};

// The colour of a cell pixel (x right, y up, 0..kCell) with its coverage in alpha. Called four times
// per pixel, so that curves come out smooth.
using SpritePainter = std::function<Color(Vec2 cellPixel)>;

class SpriteAtlas {
 public:
  static constexpr int kCell = 128;
  static constexpr int kColumns = 8;  // 1024 x 1024 pixels, 64 sprites
  static constexpr int kCapacity = kColumns * kColumns;

  SpriteAtlas();  // paints the engine's shapes
  // Paints `name` into the next free cell, or over the cell already of that name. `border` makes it a
  // sliced sprite with corners that many atlas pixels wide. False and one log line when the atlas is
  // full. Sprites already found stay valid (their storage never moves).
  bool Add(std::string_view name, const SpritePainter& painter, float border = 0);
  const Sprite* Find(std::string_view name) const;
  // The atlas as bytes (its sprites' names and borders, then its pixels with the transparent runs
  // packed), and back: Load replaces this atlas's sprites and pixels with the saved ones, or leaves
  // the atlas as it was and says why (a damaged or foreign file). Sprites found before a Load point
  // at the new sprite of their cell.
  std::string Save() const;
  bool Load(std::string_view bytes, std::string& error);
  const UiTexture& Texture() const { return _texture; }
  const std::vector<Sprite>& Sprites() const { return _sprites; }

 private:
  void Paint(int cell, const SpritePainter& painter);

  UiTexture _texture;
  std::vector<Sprite> _sprites;
};

}  // namespace mb
