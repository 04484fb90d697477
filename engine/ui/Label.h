// A rich-text label: alignment, word wrapping and the tags the game's texts use —
// <sprite="IconCoin" index=0> (an inline atlas sprite one line high), <color=#RRGGBB[AA]>...</color>,
// <size=N>...</size> or <size=N%>, <b>...</b> (accepted; the game font is already bold).
// Unknown tags are drawn as they stand. The layout is cached until the text, size or rectangle change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"

namespace mb {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Font;
class SpriteAtlas;
class Canvas;

class Label final : public Graphic {
 public:
  static void Describe(TypeBuilder<Label>& t);  // the scene-file fields

  // Room for a short text up front: a label first laid out in play (a blob coming into view)
  // then allocates nothing.
  Label() {
    raycastTarget = false;
    _quads.reserve(8);
  }
  std::string text;
  float fontSize = 48;  // canvas units
  TextAlignment alignment = TextAlignment::Center;
  bool wrap = true;
  float lineSpacing = 1;

  void SetText(std::string t) { text = std::move(t); }
  // `prefix` and then `n` in decimal, written into the text's own storage when it differs: a counter's
  // label allocates nothing once its text has had room for the number (it keeps a few digits spare).
  void SetTextWithNumber(std::string_view prefix, long long n);
  // Room for texts of up to `chars` bytes laid out in up to `quads` quads, so that a label first laid
  // out in play (a result popup's numbers) allocates nothing.
  void Reserve(size_t chars, size_t quads);
  void Populate(UiMeshBuilder& builder, const Rect& rect, Color finalColor, UiSystem& ui) override;

  struct LaidQuad {
    Rect rect;
    Vec2 uvMin, uvMax;
    UiTextureId texture;
    bool styled;  // carries its own colour from a tag
    Color color;
  };
  // Lays the text out in `rect` (cached); also what tests read.
  const std::vector<LaidQuad>& Layout(const Rect& rect, const Font& font, const SpriteAtlas& atlas);
  // The size the laid-out text takes (after Layout).
  Vec2 PreferredSize() const { return _extent; }
  // The text without tags, sprites as U+FFFC (after Layout).
  const std::string& PlainText() const { return _plain; }

 private:
  // The layout's phases, in order; each reads what the one before it left in the scratch.
  struct Scratch;
  static Scratch& LayoutScratch();
  bool LayoutIsCurrent(const Rect& rect) const;
  void RememberLayoutInputs(const Rect& rect);
  // The text as glyphs, sprites and newlines with their sizes and colours; also the plain text.
  void ReadItems(Scratch& scratch, const Font& font, const SpriteAtlas& atlas);
  // False for a tag that is not ours (or is malformed): it is then drawn as it stands.
  bool ApplyTag(std::string_view body, Scratch& scratch, const SpriteAtlas& atlas);
  // Lines of items, broken at spaces when wrapping within `width` (no limit when it is 0).
  void BreakLines(Scratch& scratch, float width) const;
  // Quads for the lines, aligned in the rectangle; also the extent.
  void PlaceLines(const Scratch& scratch, const Rect& rect, const Font& font);

  std::vector<LaidQuad> _quads;
  std::string _cacheText;
  float _cacheSize = -1, _cacheSpacing = -1;
  Rect _cacheRect{};
  TextAlignment _cacheAlign{};
  bool _cacheWrap = false;
  Vec2 _extent{};
  std::string _plain;
};

// Places a label above a world point each frame (the blobs' signed sizes): the label's screen
// position follows the target through the main camera.
class WorldLabel final : public Component {
 public:
  static void Describe(TypeBuilder<WorldLabel>& t);  // the scene-file fields

  Ref<GameObject> target;
  Vec3 worldOffset{0, 1, 0};
  bool hideBehindCamera = true;
  void Awake() override;
  void LateUpdate() override;
  // Asleep far from the activity region: its own canvas goes off until it places itself again.
  void OnActivityPaused() override;

 private:
  Ref<RectTransform> _rect;
  Ref<Label> _label;
  // A canvas that holds nothing but this label (a blob's own size label): switched off while the
  // label is off screen, so the UI does not lay out and draw what nobody sees.
  Ref<Canvas> _ownCanvas;
};

}  // namespace mb
