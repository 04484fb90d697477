/*
 * Bakes codepoints 32 to 255 into one square atlas and turns the packer's results into y-up glyph
 * metrics, leaving Get a plain table lookup. Load changes no member until packing is over, so a
 * failed load keeps the previous state. Glyphs that do not fit only cause a warning.
 */
#include "engine/ui/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"

namespace mb {

bool Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("[Font] Unable to open " + path);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // The stb calls read from this buffer without copying it, so it must outlive the last of them.
  std::string data = ss.str();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  stbtt_fontinfo info;
  if (data.size() < 64 || !stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
    Log::Error("[Font] " + path + " is not a TrueType font");
    return false;
  }
  constexpr int kSize = 1024;
  std::vector<unsigned char> alpha(static_cast<size_t>(kSize * kSize));
  stbtt_pack_context pc;
  // Two pixels of padding keep linear filtering from picking up neighbouring glyphs.
  if (!stbtt_PackBegin(&pc, alpha.data(), kSize, kSize, 0, 2, nullptr)) {
    Log::Error("[Font] Unable to bake " + path);
    return false;
  }
  // No oversampling: glyphs are baked larger than they are drawn on a phone, and linear filtering does the rest.
  stbtt_PackSetOversampling(&pc, 1, 1);
  std::vector<stbtt_packedchar> chars(224);
  bool ok = stbtt_PackFontRange(&pc, bytes, 0, kBakeSize, 32, 224, chars.data()) != 0;
  stbtt_PackEnd(&pc);
  if (!ok) Log::Warning("[Font] Some glyphs of " + path + " did not fit the atlas");

  float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  _ascent = ascent * scale;
  _descent = descent * scale;
  _lineGap = gap * scale;
  for (int i = 0; i < 224; ++i) {
    const stbtt_packedchar& p = chars[static_cast<size_t>(i)];
    Glyph& g = _glyphs[static_cast<size_t>(32 + i)];
    // A space has an empty box but an advance, so it counts as present; a glyph that was not
    // packed keeps its zeros and does not.
    g.present = p.x1 > p.x0 || p.xadvance > 0;
    g.uvMin = {p.x0 / float(kSize), p.y0 / float(kSize)};
    g.uvMax = {p.x1 / float(kSize), p.y1 / float(kSize)};
    // stb measures y downwards, so negating swaps the edges: yoff -40 and yoff2 5 become a top of
    // 40 and a bottom of -5.
    g.offsetMin = {p.xoff, -p.yoff2};
    g.offsetMax = {p.xoff2, -p.yoff};
    g.advance = p.xadvance;
  }
  _texture.width = kSize;
  _texture.height = kSize;
  _texture.rgba.assign(static_cast<size_t>(kSize * kSize * 4), 255);
  // The colour stays white and coverage goes into alpha alone.
  for (size_t i = 0; i < alpha.size(); ++i) _texture.rgba[i * 4 + 3] = alpha[i];
  ++_texture.version;
  _loaded = true;
  return true;
}

const Glyph& Font::Get(uint32_t cp) const {
  // The range test must come first, as it guards the array index.
  if (cp < 256 && _glyphs[cp].present) return _glyphs[cp];
  return _glyphs['?'];
}

}  // namespace mb
