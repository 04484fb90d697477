// UI costs on a busy screen: a canvas of about 500 elements (panels, sliced and filled images,
// buttons, rich-text labels, a masked scroll list), nested a few levels deep. A frame is a world step
// (pointer processing of one held touch, layout, draw list) plus ten hit tests; allocations per frame
// are counted once warm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/AllocCounter.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Screen {
  mb::World world{MB_BUILD_ASSET_DIR};
  mb::UiSystem ui{world};
  mb::GameObject* root = nullptr;
  mb::ScrollRect* scroll = nullptr;
  mb::Vec2 itemPoint{};  // screen point of a button inside the scroll list
  int elements = 0;
  int frame = 0;

  mb::GameObject* Element(const char* name, mb::GameObject* parent, mb::Vec2 anchor, mb::Vec2 pos, mb::Vec2 size) {
    mb::GameObject* g = world.CreateGameObject(name, &parent->GetTransform());
    auto* rt = g->AddComponent<mb::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    ++elements;
    return g;
  }
  mb::Image* Sprite(mb::GameObject* g, const char* sprite, mb::ImageType type = mb::ImageType::Simple) {
    auto* img = g->AddComponent<mb::Image>();
    img->sprite = sprite;
    img->type = type;
    return img;
  }
  mb::Label* Text(mb::GameObject* parent, const std::string& text, float size) {
    mb::GameObject* g = Element("Label", parent, {0.5f, 0.5f}, {}, {});
    g->GetComponent<mb::RectTransform>()->Stretch();
    auto* label = g->AddComponent<mb::Label>();
    label->text = text;
    label->fontSize = size;
    return label;
  }
  mb::GameObject* ButtonWithLabel(mb::GameObject* parent, mb::Vec2 anchor, mb::Vec2 pos, mb::Vec2 size,
                                  const std::string& text) {
    mb::GameObject* g = Element("Button", parent, anchor, pos, size);
    Sprite(g, "Panel", mb::ImageType::Sliced);
    g->AddComponent<mb::Button>();
    Text(g, text, 40);
    return g;
  }
  mb::GameObject* Bar(mb::GameObject* parent, mb::Vec2 pos, float fill) {
    mb::GameObject* bg = Element("Bar", parent, {0.5f, 0.5f}, pos, {600, 40});
    Sprite(bg, "Panel", mb::ImageType::Sliced)->color = {0, 0, 0, 0.4f};
    mb::GameObject* f = Element("Fill", bg, {0.5f, 0.5f}, {}, {600, 40});
    f->GetComponent<mb::RectTransform>()->Stretch();
    auto* img = Sprite(f, "White", mb::ImageType::Filled);
    img->SetFillAmount(fill);
    img->raycastTarget = false;
    return bg;
  }

  Screen() {
    world.App().screenSize = {1080, 1920};
    root = world.CreateGameObject("Canvas");
    root->AddComponent<mb::Canvas>();
    root->AddComponent<mb::RectTransform>();

    // Header: coins, stars, settings.
    mb::GameObject* header = Element("Header", root, {0.5f, 1}, {0, -120}, {1040, 200});
    Sprite(header, "Panel", mb::ImageType::Sliced);
    for (int i = 0; i < 3; ++i) {
      mb::GameObject* slot = Element("Counter", header, {0, 0.5f}, {180.0f + 300 * i, 0}, {260, 120});
      Sprite(slot, "Panel", mb::ImageType::Sliced)->color = {1, 1, 1, 0.3f};
      Sprite(Element("Icon", slot, {0, 0.5f}, {50, 0}, {80, 80}), i == 1 ? "StarFull" : "IconCoin");
      Text(slot, "<color=#FFD040>12,450</color>", 44);
    }
    ButtonWithLabel(header, {1, 0.5f}, {-90, 0}, {120, 120}, "<sprite=\"Gear\" index=0>");

    // Cards: a title, two progress bars, three buttons and a row of stars each.
    mb::GameObject* cards = Element("Cards", root, {0.5f, 1}, {0, -560}, {1040, 640});
    for (int c = 0; c < 8; ++c) {
      mb::GameObject* card =
          Element("Card", cards, {0.5f, 0.5f}, {-390.0f + 260 * (c % 4), c < 4 ? 160.0f : -160.0f}, {250, 310});
      Sprite(card, "Panel", mb::ImageType::Sliced);
      mb::GameObject* group = Element("Content", card, {0.5f, 0.5f}, {}, {});
      group->GetComponent<mb::RectTransform>()->Stretch();
      group->AddComponent<mb::CanvasGroup>();
      Text(Element("Title", group, {0.5f, 1}, {0, -30}, {230, 50}), "<size=80%>Level</size> <b>12</b>", 36);
      Bar(group, {0, 60}, 0.3f + 0.08f * c)->GetComponent<mb::RectTransform>()->sizeDelta = {230, 24};
      Bar(group, {0, 20}, 0.8f - 0.08f * c)->GetComponent<mb::RectTransform>()->sizeDelta = {230, 24};
      for (int b = 0; b < 3; ++b)
        ButtonWithLabel(group, {0.5f, 0}, {-80.0f + 80 * b, 60}, {70, 60}, b == 0 ? "Go" : "<sprite=\"Lock\">");
      for (int s = 0; s < 3; ++s) {
        mb::GameObject* star = Element("Star", group, {0.5f, 0.5f}, {-60.0f + 60 * s, -30}, {50, 50});
        Sprite(star, s < 2 ? "StarFull" : "StarEmpty")->raycastTarget = false;
      }
    }

    // A scroll list of skins behind a mask: the part the held touch drags.
    mb::GameObject* view = Element("View", root, {0.5f, 0}, {0, 520}, {1040, 760});
    Sprite(view, "Panel", mb::ImageType::Sliced)->color = {1, 1, 1, 0.2f};
    view->AddComponent<mb::RectMask>();
    scroll = view->AddComponent<mb::ScrollRect>();
    scroll->vertical = true;
    mb::GameObject* content = Element("Content", view, {0.5f, 1}, {0, 0}, {1000, 3800});
    content->GetComponent<mb::RectTransform>()->pivot = {0.5f, 1};
    scroll->content = content->GetComponent<mb::RectTransform>();
    for (int i = 0; i < 60; ++i) {
      mb::GameObject* item =
          Element("Item", content, {0.5f, 1}, {-375.0f + 250 * (i % 4), -130.0f - 250 * (i / 4)}, {230, 230});
      Sprite(item, "Panel", mb::ImageType::Sliced);
      item->AddComponent<mb::Button>();
      Sprite(Element("Icon", item, {0.5f, 0.5f}, {0, 20}, {120, 120}), "Circle")->raycastTarget = false;
      auto* ring = Sprite(Element("Ring", item, {0.5f, 0.5f}, {0, 20}, {150, 150}), "Ring", mb::ImageType::Filled);
      ring->fillMethod = mb::FillMethod::Radial360;
      ring->SetFillAmount(0.016f * static_cast<float>(i));
      ring->raycastTarget = false;
      Text(Element("Name", item, {0.5f, 0}, {0, 35}, {220, 50}),
           i % 3 ? "<color=#FFCC00>Lv " + std::to_string(i) + "</color> Skin" : "<sprite=\"IconCoin\">" + std::to_string(100 * i),
           32);
      if (i % 2) Sprite(Element("Lock", item, {1, 1}, {-30, -30}, {40, 40}), "Lock")->raycastTarget = false;
    }

    // Footer tabs.
    mb::GameObject* footer = Element("Footer", root, {0.5f, 0}, {0, 70}, {1080, 140});
    Sprite(footer, "Panel", mb::ImageType::Sliced);
    for (int t = 0; t < 5; ++t) {
      mb::GameObject* tab = Element("Tab", footer, {0, 0.5f}, {108.0f + 216 * t, 0}, {200, 120});
      Sprite(tab, "Panel", mb::ImageType::Sliced);
      tab->AddComponent<mb::Toggle>();
      Sprite(Element("Icon", tab, {0.5f, 0.5f}, {0, 10}, {70, 70}), "Gear")->raycastTarget = false;
      Text(Element("Caption", tab, {0.5f, 0}, {0, 20}, {200, 30}), "Tab", 24);
    }

    world.Step(kDt);
    mb::GameObject* item = &content->GetTransform().GetChild(5)->GetGameObject();
    ui.ScreenPointOf(*item, itemPoint);
  }

  // One phone frame: the held touch moves (`drag`: up and down along the list; else it rests on a
  // button), the world steps, and ten hit tests probe the screen.
  void Frame(bool drag) {
    mb::Input& in = world.GetInput();
    in.BeginFrame();
    if (drag) in.TouchMove(1, itemPoint + mb::Vec2{0, 60 * std::sin(0.05f * static_cast<float>(frame))});
    world.Step(kDt);
    for (int i = 0; i < 10; ++i)
      benchmark::DoNotOptimize(ui.Raycast({108.0f * static_cast<float>(i) + 54, 192.0f * static_cast<float>(i) + 96}));
    ++frame;
  }
  void Press() {
    world.GetInput().BeginFrame();
    world.GetInput().TouchBegin(1, itemPoint);
    world.Step(kDt);
  }
};

void RunFrames(benchmark::State& state, bool drag) {
  Screen s;
  s.Press();
  for (int i = 0; i < 200; ++i) s.Frame(drag);  // warm: labels laid out, buffers grown, drag begun
  mb::bench::AllocationScope allocs;
  for (auto _ : state) s.Frame(drag);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
  state.counters["elements"] = s.elements;
  state.counters["dragging"] = s.scroll->IsDragging();
  state.counters["vertices"] = static_cast<double>(s.ui.DrawList().vertices.size());
}

// The held touch drags the scroll list: its content moves every frame.
void BM_UiFrameDragging(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_UiFrameDragging)->Unit(benchmark::kMicrosecond);

// The held touch rests on a pressed button: nothing moves.
void BM_UiFrameHeld(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_UiFrameHeld)->Unit(benchmark::kMicrosecond);

// Layout and the draw list alone.
void BM_UiLayoutAndDraw(benchmark::State& state) {
  Screen s;
  for (int i = 0; i < 5; ++i) s.ui.Refresh();
  mb::bench::AllocationScope allocs;
  for (auto _ : state) s.ui.Refresh();
  state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiLayoutAndDraw)->Unit(benchmark::kMicrosecond);

// Ten hit tests against the last layout.
void BM_UiRaycast10(benchmark::State& state) {
  Screen s;
  for (auto _ : state)
    for (int i = 0; i < 10; ++i)
      benchmark::DoNotOptimize(s.ui.Raycast({108.0f * static_cast<float>(i) + 54, 192.0f * static_cast<float>(i) + 96}));
}
BENCHMARK(BM_UiRaycast10)->Unit(benchmark::kMicrosecond);

}  // namespace
