// A font atlas baked at start with stb_truetype from a TrueType file (the game ships a rounded
// open-licence font, copied into the build's assets). Glyph metrics are in atlas pixels at the bake
// size; labels scale them to their font size.
#pragma once

#include <array>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/UiDraw.h"

namespace mb {

struct Glyph {
  bool present = false;
  Vec2 uvMin, uvMax;     // v down
  Vec2 offsetMin, offsetMax;  // quad corners relative to the pen on the baseline, y up, bake pixels
  float advance = 0;
};

class Font {
 public:
  static constexpr float kBakeSize = 64;  // pixel height the atlas is baked at

  // False and one log line when the file cannot be read or baked; the font then draws boxes.
  bool Load(const std::string& ttfPath);
  bool Loaded() const { return _loaded; }
  // Codepoints 32..255; others read as '?'.
  const Glyph& Get(uint32_t codepoint) const;
  float Ascent() const { return _ascent; }
  float Descent() const { return _descent; }  // negative
  float LineHeight() const { return _ascent - _descent + _lineGap; }
  const UiTexture& Texture() const { return _texture; }

 private:
  bool _loaded = false;
  std::array<Glyph, 256> _glyphs{};
  float _ascent = 48, _descent = -16, _lineGap = 4;
  UiTexture _texture;
};

}  // namespace mb
