#include "engine/ui/Label.h"

#include <charconv>
#include <cstdlib>

#include "engine/camera/Camera.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSystem.h"

namespace mb {

// The names follow the enumerators' order, row by row from the top; PlaceLines relies on the same
// order when it splits the value into row and column.
template <>
struct EnumNames<TextAlignment> {
  static constexpr const char* names[] = {"TopLeft", "Top", "TopRight", "Left", "Center",
                                          "Right", "BottomLeft", "Bottom", "BottomRight"};
};

void Label::Describe(TypeBuilder<Label>& t) {
  t.Field("text", &Label::text);
  t.Field("color", &Label::color);
  t.Field("fontSize", &Label::fontSize);
  t.Field("alignment", &Label::alignment);
  t.Field("wrap", &Label::wrap);
  t.Field("lineSpacing", &Label::lineSpacing);
  t.Field("raycastTarget", &Label::raycastTarget);
}

namespace {

struct Item {
  enum Kind { Glyph, Sprite, Newline } kind;
  uint32_t codepoint = 0;
  const mb::Sprite* sprite = nullptr;
  float size = 0;
  bool styled = false;
  Color color;
  float width = 0;
};

// Items [begin, end) on one line, its width and its largest size.
struct Line {
  size_t begin, end;
  float width, size;
};

// Reads one codepoint at `i`, which must be inside the string, and moves `i` past it. The lead
// byte gives the number of following bytes, each adding six bits: E2 82 AC starts as 2, becomes
// 0x82, then 0x20AC. A stray continuation byte yields '?', and a sequence cut off by the end of
// the string stops there. At least one byte is consumed, so ReadItems always advances.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
  uint32_t cp = c & (0x3F >> extra);
  ++i;
  for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return extra == 0 ? '?' : cp;
}

// The reverse of DecodeUtf8, used to build the plain text: the sprite mark U+FFFC becomes EF BF
// BC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The value of `key=` inside a tag body: quoted or up to the next space.
std::string_view Attribute(std::string_view body, std::string_view key) {
  size_t at = 0;
  for (;; ++at) {
    at = body.find(key, at);
    if (at == std::string_view::npos) return {};
    if (at + key.size() < body.size() && body[at + key.size()] == '=') break;
  }
  size_t v = at + key.size() + 1;
  if (v < body.size() && body[v] == '"') {
    size_t end = body.find('"', v + 1);
    return end == std::string_view::npos ? std::string_view() : body.substr(v + 1, end - v - 1);
  }
  size_t end = body.find(' ', v);
  return body.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v);
}

// A short piece of a tag as C text, in a buffer of the caller's (a tag that does not fit is not ours).
bool CopyShort(std::string_view piece, char (&out)[32]) {
  if (piece.size() >= sizeof out) return false;
  piece.copy(out, piece.size());
  out[piece.size()] = '\0';
  return true;
}

}  // namespace

struct Label::Scratch {
  std::vector<Item> items;
  std::vector<Color> colors;  // the open <color> tags, innermost last
  std::vector<float> sizes;   // the label's size, then the open <size> tags
  std::vector<Line> lines;
};

// Kept between layouts, so a label whose text changes every frame (a counter rolling up) does not
// allocate for its items and lines.
Label::Scratch& Label::LayoutScratch() {
  // Shared by all labels laid out on this thread, so its contents hold only until the next layout;
  // what must outlast it is copied into the label's quads.
  static thread_local Scratch scratch;
  return scratch;
}

// The returned reference is to the label's own vector, which the next layout that is not cached
// overwrites.
const std::vector<Label::LaidQuad>& Label::Layout(const Rect& rect, const Font& font, const SpriteAtlas& atlas) {
  if (LayoutIsCurrent(rect)) return _quads;
  RememberLayoutInputs(rect);
  Scratch& scratch = LayoutScratch();
  ReadItems(scratch, font, atlas);
  BreakLines(scratch, rect.width);
  PlaceLines(scratch, rect, font);
  return _quads;
}

// The label's colour is left out on purpose: Populate applies it while drawing, so a colour fade
// costs no new layout. The initial cached size of -1 makes the first call miss for an ordinary
// font size.
bool Label::LayoutIsCurrent(const Rect& rect) const {
  return _cacheText == text && _cacheSize == fontSize && _cacheRect == rect && _cacheAlign == alignment &&
         _cacheWrap == wrap && _cacheSpacing == lineSpacing;
}

void Label::SetTextWithNumber(std::string_view prefix, long long n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  const std::string_view number(digits, static_cast<size_t>(r.ptr - digits));
  if (text.size() == prefix.size() + number.size() && text.starts_with(prefix) && text.ends_with(number)) return;
  const size_t size = prefix.size() + number.size();
  if (text.capacity() < size) text.reserve(size + 8);
  text.assign(prefix);
  text.append(number);
}

void Label::Reserve(size_t chars, size_t quads) {
  text.reserve(chars);
  _cacheText.reserve(chars);
  _plain.reserve(chars);
  _quads.reserve(quads);
}

void Label::RememberLayoutInputs(const Rect& rect) {
  // Room as the text has it, so that a counter's layouts copy it in place.
  if (_cacheText.capacity() < text.size()) _cacheText.reserve(text.capacity());
  _cacheText = text;
  _cacheSize = fontSize;
  _cacheRect = rect;
  _cacheAlign = alignment;
  _cacheWrap = wrap;
  _cacheSpacing = lineSpacing;
}

void Label::ReadItems(Scratch& scratch, const Font& font, const SpriteAtlas& atlas) {
  auto& items = scratch.items;
  items.clear();
  scratch.colors.clear();
  scratch.sizes.assign(1, fontSize);
  _plain.clear();
  if (_plain.capacity() < text.size()) _plain.reserve(text.capacity());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos &&
          ApplyTag(std::string_view(text).substr(i + 1, close - i - 1), scratch, atlas)) {
        i = close + 1;
        continue;
      }
    }
    uint32_t cp = DecodeUtf8(text, i);
    if (cp == '\n') {
      items.push_back({Item::Newline});
      _plain += '\n';
      continue;
    }
    Item it{Item::Glyph};
    it.codepoint = cp;
    it.size = scratch.sizes.back();
    it.styled = !scratch.colors.empty();
    if (it.styled) it.color = scratch.colors.back();
    it.width = font.Get(cp).advance * it.size / Font::kBakeSize;
    items.push_back(it);
    AppendUtf8(_plain, cp);
  }
}

bool Label::ApplyTag(std::string_view body, Scratch& scratch, const SpriteAtlas& atlas) {
  if (body.starts_with("sprite")) {
    std::string_view name = Attribute(body, "sprite");
    if (name.empty()) name = Attribute(body, "name");
    const mb::Sprite* s = atlas.Find(name);
    if (!s) return false;
    Item it{Item::Sprite};
    it.sprite = s;
    it.size = scratch.sizes.back();
    it.width = scratch.sizes.back() * 1.1f;
    scratch.items.push_back(it);
    AppendUtf8(_plain, 0xFFFC);
    return true;
  }
  if (body.starts_with("color=")) {
    Color c;
    char hex[32];
    if (!CopyShort(body.substr(6), hex) || !Color::FromHex(hex, c)) return false;
    scratch.colors.push_back(c);
    return true;
  }
  if (body == "/color") {
    if (!scratch.colors.empty()) scratch.colors.pop_back();
    return true;
  }
  if (body.starts_with("size=")) {
    char v[32];
    if (!CopyShort(body.substr(5), v)) return false;
    char* end = nullptr;
    float n = std::strtof(v, &end);
    if (end && *end == '%')
      scratch.sizes.push_back(fontSize * n / 100.0f);
    else if (end && *end == '\0' && n > 0)
      scratch.sizes.push_back(n);
    else
      return false;
    return true;
  }
  if (body == "/size") {
    if (scratch.sizes.size() > 1) scratch.sizes.pop_back();
    return true;
  }
  return body == "b" || body == "/b";
}

// Fills each line greedily. With width 100 and items 30 wide, "ab cd" reaches 90 after the space;
// `c` would make 120, so the line ends at the space with width 60 and the next one starts at `c`.
// Empty text still yields one empty line, which gives it a height.
void Label::BreakLines(Scratch& scratch, float width) const {
  const auto& items = scratch.items;
  auto& lines = scratch.lines;
  lines.clear();
  size_t start = 0;
  while (start <= items.size()) {
    float w = 0, maxSize = 0;
    size_t i = start, lastSpace = SIZE_MAX;
    float widthAtSpace = 0;
    for (; i < items.size(); ++i) {
      const Item& it = items[i];
      if (it.kind == Item::Newline) break;
      // The test on `start` keeps at least one item on a line, so an item wider than the rectangle
      // cannot stall the loop.
      if (wrap && width > 0 && w + it.width > width && i > start) {
        if (lastSpace != SIZE_MAX) {
          i = lastSpace;
          w = widthAtSpace;
        }
        break;
      }
      if (it.kind == Item::Glyph && it.codepoint == ' ') {
        lastSpace = i;
        widthAtSpace = w;
      }
      w += it.width;
    }
    for (size_t k = start; k < i; ++k) maxSize = std::max(maxSize, items[k].size);
    // A line without items, such as one between two newlines, takes the label's base size as its
    // height.
    if (maxSize <= 0) maxSize = scratch.sizes.front();
    lines.push_back({start, i, w, maxSize});
    if (i >= items.size()) break;
    // Skip the newline or the space the line broke at.
    start = (items[i].kind == Item::Newline || (items[i].kind == Item::Glyph && items[i].codepoint == ' ')) ? i + 1 : i;
    // A final newline opens one more, empty line; a space that was dropped at the end of the text
    // does not.
    if (start == items.size() && items[i].kind != Item::Newline) break;
  }
}

void Label::PlaceLines(const Scratch& scratch, const Rect& rect, const Font& font) {
  _quads.clear();
  const float bake = Font::kBakeSize;
  float lineFactor = font.LineHeight() / bake * lineSpacing;
  float total = 0;
  for (const Line& l : scratch.lines) total += l.size * lineFactor;
  // BottomLeft is 6, which gives column 0 and row 2.
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  // The top edge of the whole block, y being up. In a rectangle at y 0 with height 100, a block 40
  // high starts at 100 for the top row, 70 for the middle and 40 for the bottom.
  float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + (rect.height + total) * 0.5f : rect.y + total;
  float y = top;
  float maxWidth = 0;
  for (const Line& l : scratch.lines) {
    float lineH = l.size * lineFactor;
    float baseline = y - l.size * font.Ascent() / bake;
    float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - l.width) * 0.5f : rect.x + rect.width - l.width;
    maxWidth = std::max(maxWidth, l.width);
    for (size_t k = l.begin; k < l.end; ++k) {
      const Item& it = scratch.items[k];
      float s = it.size / bake;
      if (it.kind == Item::Glyph) {
        const Glyph& g = font.Get(it.codepoint);
        // A glyph with no area in the font texture gets no quad, but its width still moves `x`.
        if (g.uvMax.x > g.uvMin.x) {
          Rect r{x + g.offsetMin.x * s, baseline + g.offsetMin.y * s, (g.offsetMax.x - g.offsetMin.x) * s,
                 (g.offsetMax.y - g.offsetMin.y) * s};
          _quads.push_back({r, g.uvMin, g.uvMax, UiTextureId::Font, it.styled, it.color});
        }
      } else if (it.kind == Item::Sprite) {
        float h = it.size;
        // ApplyTag made the item 1.1 times its size wide; starting 0.05 in leaves an equal gap on
        // both sides.
        Rect r{x + it.size * 0.05f, baseline + font.Descent() / bake * it.size * 0.6f, h, h};
        _quads.push_back({r, it.sprite->uvMin, it.sprite->uvMax, UiTextureId::Atlas, true, Color::White()});
      }
      x += it.width;
    }
    y -= lineH;
  }
  _extent = {maxWidth, total};
}

void Label::Populate(UiMeshBuilder& b, const Rect& rect, Color c, UiSystem& ui) {
  const auto& quads = Layout(rect, ui.GetFont(), ui.Atlas());
  for (const LaidQuad& q : quads) {
    b.SetTexture(q.texture);
    // A tag's colour replaces the label's but still takes the tint and the final alpha, so tagged
    // text and sprites darken and fade with the rest.
    Color qc = q.styled ? Color{q.color.r * Tint().r, q.color.g * Tint().g, q.color.b * Tint().b, q.color.a * c.a} : c;
    b.Rect(q.rect, q.uvMin, q.uvMax, qc);
  }
}

}  // namespace mb

namespace mb {

void WorldLabel::Describe(TypeBuilder<WorldLabel>& t) {
  t.Field("target", &WorldLabel::target);
  t.Field("worldOffset", &WorldLabel::worldOffset);
  t.Field("hideBehindCamera", &WorldLabel::hideBehindCamera);
}

void WorldLabel::Awake() {
  GameObject& self = GetGameObject();
  _rect = self.GetComponent<RectTransform>();
  _label = self.GetComponent<Label>();
  if (auto* c = self.GetComponent<Canvas>()) {
    // The parent's canvas counts only when this object is its sole child, because LateUpdate
    // switches the whole canvas off. The count is taken once, here.
    _ownCanvas = c;
  } else if (GameObject* parent = self.Parent(); parent && parent->GetTransform().ChildCount() == 1) {
    _ownCanvas = parent->GetComponent<Canvas>();
  }
}

void WorldLabel::OnActivityPaused() {
  if (Canvas* c = _ownCanvas.Get(); c && hideBehindCamera) c->SetEnabled(false);
}

void WorldLabel::LateUpdate() {
  GameObject* tgt = target.Get();
  RectTransform* rt = _rect.Get();
  Camera* cam = Camera::Main(GetWorld());
  auto* ui = GetWorld().Get<UiSystem>();
  if (!tgt || !rt || !cam || !ui) return;
  if (tgt->IsAsleep()) {
    // The target sleeps outside the world's activity region, far beyond what the camera shows.
    if (Canvas* c = _ownCanvas.Get(); c && hideBehindCamera) c->SetEnabled(false);
    return;
  }
  Vec2 screen = GetWorld().App().screenSize;
  Vec3 s = cam->WorldToScreenPoint(tgt->GetTransform().Position() + worldOffset, screen);
  const float margin = 0.1f * std::max(screen.x, screen.y);
  bool onScreen = s.z > 0 && s.x > -margin && s.y > -margin && s.x < screen.x + margin && s.y < screen.y + margin;
  if (Canvas* c = _ownCanvas.Get()) c->SetEnabled(onScreen || !hideBehindCamera);
  if (Label* label = _label.Get(); label && hideBehindCamera) label->SetEnabled(s.z > 0);
  if (!onScreen && _ownCanvas) return;
  // Anchored to the lower-left corner of the canvas, in canvas units.
  float scale = ui->ScaleOf(GetGameObject());
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->anchoredPosition = {s.x / scale, s.y / scale};
}

}  // namespace mb
