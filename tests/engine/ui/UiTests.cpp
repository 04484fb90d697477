/*
 * Drives the UI through frames of a real world and checks layout, hit tests, clicks, scrolling,
 * fills, rich text and buttons bound in scene files. Most tests build a few elements under one
 * canvas, step once so that layout and hit targets exist, then queue an input event for the
 * following frame and look at the result. Screen points, canvas units and expected values share
 * one scale, so they can be compared directly. Changes to components take a step before hit tests
 * and the draw list show them, so the checks come after a Step.
 */
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace {

// A 1080 x 1920 screen with one canvas at scale 1, stepped frame by frame like a phone.
class UiWorld : public ::testing::Test {
 protected:
  // `ui` is built on `world`, so `world` has to be declared before it. The scale factor of 1 makes
  // a canvas unit one screen pixel, which lets the tests use the same numbers for layout and for
  // pointer positions.
  UiWorld() : world(MB_BUILD_DIR "/assets"), ui(world) {
    world.App().screenSize = {1080, 1920};
    canvasObject = world.CreateGameObject("Canvas");
    canvas = canvasObject->AddComponent<mb::Canvas>();
    canvas->scaleFactor = 1;
    world.Scenes().SetBlockingLoads(true);
    canvasObject->AddComponent<mb::RectTransform>();
  }
  // An element with an image, centred at `pos` (canvas units from the lower-left), `size` big.
  mb::GameObject* Element(const char* name, mb::Vec2 pos, mb::Vec2 size, mb::GameObject* parent = nullptr) {
    mb::GameObject* g = world.CreateGameObject(name, &(parent ? parent : canvasObject)->GetTransform());
    auto* rt = g->AddComponent<mb::RectTransform>();
    // Both anchors sit on the parent's lower-left corner, so `pos` counts from there and `size` is
    // the full size, whatever the parent measures. An element at {300, 300} in a 600 x 600 parent
    // is at its centre.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    g->AddComponent<mb::Image>();
    return g;
  }
  // Events are fed after BeginFrame and before the world steps, so they belong to the frame being
  // run. The feed is dropped after one use: with Step(2) the event arrives in the first frame and
  // the second has no new input.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world.GetInput().BeginFrame();
      if (feed) feed();
      feed = nullptr;
      world.Step(1.0f / 60);
    }
  }
  mb::World world;
  mb::UiSystem ui;
  mb::GameObject* canvasObject;
  mb::Canvas* canvas;
  std::function<void()> feed;  // input events of the next frame
};

}  // namespace

TEST_F(UiWorld, AnchorsPivotAndOffsetsPlaceTheRectangle) {
  mb::GameObject* panel = world.CreateGameObject("Panel", &canvasObject->GetTransform());
  auto* rt = panel->AddComponent<mb::RectTransform>();
  rt->Stretch();
  rt->SetOffsetMin({0, 60});    // safe-area inset at the bottom
  rt->SetOffsetMax({0, -100});  // and at the top
  mb::GameObject* badge = world.CreateGameObject("Badge", &panel->GetTransform());
  auto* b = badge->AddComponent<mb::RectTransform>();
  b->anchorMin = b->anchorMax = {1, 1};
  b->pivot = {1, 1};
  b->sizeDelta = {200, 100};
  Step();
  // The insets come off the screen height: 1920 - 60 - 100 = 1760, which puts the centre at 60 +
  // 880 = 940.
  EXPECT_EQ(rt->Size(), (mb::Vec2{1080, 1760}));
  mb::Vec2 centre;
  ASSERT_TRUE(ui.ScreenPointOf(*panel, centre));
  EXPECT_NEAR(centre.x, 540, 1e-3);
  EXPECT_NEAR(centre.y, 60 + 880, 1e-3);
  ASSERT_TRUE(ui.ScreenPointOf(*badge, centre));
  // The badge hangs by its upper right corner from that of the panel, at (1080, 1820). Its centre
  // lies half its size further in, at (980, 1770).
  EXPECT_NEAR(centre.x, 1080 - 100, 1e-3);
  EXPECT_NEAR(centre.y, 1920 - 100 - 50, 1e-3);
  EXPECT_EQ(rt->OffsetMin(), (mb::Vec2{0, 60}));
  EXPECT_EQ(rt->OffsetMax(), (mb::Vec2{0, -100}));
}

TEST_F(UiWorld, AScaledPopupIsHitWhereItIsDrawn) {
  mb::GameObject* popup = Element("Popup", {540, 960}, {400, 400});
  popup->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  Step();
  // At half scale the 400 wide popup reaches 100 to each side. 90 is inside; 110 is outside,
  // though it would be inside the unscaled rectangle.
  EXPECT_EQ(ui.Raycast({540 + 90, 960}), popup);
  EXPECT_EQ(ui.Raycast({540 + 110, 960}), nullptr);
}

TEST_F(UiWorld, AClickNeedsPressAndReleaseOverTheSameInteractableButton) {
  mb::GameObject* g = Element("Button", {540, 960}, {300, 120});
  auto* button = g->AddComponent<mb::Button>();
  int clicks = 0;
  button->onClick.AddListener([&](bool) { ++clicks; });
  Step();
  struct Case {
    const char* name;
    mb::Vec2 down, up;
    bool interactable;
    int expected;
  } cases[] = {
      {"inside", {540, 960}, {560, 970}, true, 1},
      {"released outside", {540, 960}, {100, 100}, true, 0},
      {"pressed outside", {100, 100}, {540, 960}, true, 0},
      {"not interactable", {540, 960}, {540, 960}, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The cases share one button and one world, so the count starts again for each.
    clicks = 0;
    button->interactable = k.interactable;
    // The lambda refers to the loop's `k`, which works because the Step below runs it within the
    // same pass of the loop.
    feed = [&] { world.GetInput().MouseDown(k.down); };
    Step();
    feed = [&] { world.GetInput().MouseUp(k.up); };
    Step();
    EXPECT_EQ(clicks, k.expected);
  }
}

TEST_F(UiWorld, AToggleSetFromCodePublishesRealChangesUnlessSilent) {
  auto* toggle = Element("Sound", {540, 960}, {120, 120})->AddComponent<mb::Toggle>();
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);  // no change, nothing to say
  // Silent skips the listeners but must still change the state. Otherwise the last call would find
  // the toggle already on, publish nothing, and leave only one entry in `heard`.
  toggle->SetIsOn(false, mb::ToggleNotify::Silent);
  EXPECT_FALSE(toggle->IsOn());
  toggle->SetIsOn(true, mb::ToggleNotify::Publish);
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
}

TEST_F(UiWorld, ATouchIsOverTheUiFromItsFirstFrameUntilTheFrameBeforeItEnds) {
  Element("Button", {540, 960}, {300, 120})->AddComponent<mb::Button>();
  Step();
  feed = [&] { world.GetInput().TouchBegin(3, {540, 960}); };
  Step();
  EXPECT_TRUE(ui.IsPointerOverUI(3));
  Step();
  EXPECT_TRUE(ui.IsPointerOverUI(3));
  feed = [&] { world.GetInput().TouchEnd(3, {540, 960}); };
  Step();
  // The answer is already false after the frame that carries the release, so code that asks on
  // release gets a different answer from code that asks while the finger is down.
  EXPECT_FALSE(ui.IsPointerOverUI(3));
  // A touch that starts outside and slides onto the button counts from that frame on.
  feed = [&] { world.GetInput().TouchBegin(4, {100, 100}); };
  Step();
  EXPECT_FALSE(ui.IsPointerOverUI(4));
  feed = [&] { world.GetInput().TouchMove(4, {540, 960}); };
  Step();
  EXPECT_TRUE(ui.IsPointerOverUI(4));
  feed = [&] { world.GetInput().TouchEnd(4, {540, 960}); };
  // The second frame carries no event, so the touch is over before the mouse part begins.
  Step(2);
  // The mouse has the same timing.
  feed = [&] { world.GetInput().MouseDown({540, 960}); };
  Step();
  EXPECT_TRUE(ui.IsPointerOverUI(mb::UiSystem::kMousePointer));
  feed = [&] { world.GetInput().MouseUp({540, 960}); };
  Step();
  EXPECT_FALSE(ui.IsPointerOverUI(mb::UiSystem::kMousePointer));
}

TEST_F(UiWorld, AHiddenCanvasNeitherDrawsNorCatchesThePointerButKeepsItsObjects) {
  mb::GameObject* g = Element("Button", {540, 960}, {300, 120});
  Step();
  // Confirms that the button was drawn at first; without this the empty list below would prove
  // nothing.
  EXPECT_FALSE(ui.DrawList().indices.empty());
  // Only the component is switched off, not its object, so the children stay active in the
  // hierarchy while they vanish from drawing and hit tests.
  canvas->SetEnabled(false);
  Step();
  EXPECT_TRUE(ui.DrawList().indices.empty());
  EXPECT_EQ(ui.Raycast({540, 960}), nullptr);
  EXPECT_TRUE(world.Objects().IsAlive(g->Id()));
  EXPECT_TRUE(g->ActiveInHierarchy());
}

TEST_F(UiWorld, DraggingAScrollViewCancelsTheButtonAndMovesTheContentWithInertia) {
  mb::GameObject* view = Element("View", {540, 960}, {1080, 600});
  auto* scroll = view->AddComponent<mb::ScrollRect>();
  mb::GameObject* content = world.CreateGameObject("Content", &view->GetTransform());
  auto* crt = content->AddComponent<mb::RectTransform>();
  crt->sizeDelta = {3000, 600};
  scroll->content = crt;
  mb::GameObject* slot = Element("Slot", {150, 300}, {200, 200}, content);
  int clicks = 0;
  slot->AddComponent<mb::Button>()->onClick.AddListener([&](bool) { ++clicks; });
  Step();
  mb::Vec2 slotScreen;
  ASSERT_TRUE(ui.ScreenPointOf(*slot, slotScreen));
  feed = [&] { world.GetInput().TouchBegin(1, slotScreen); };
  Step();
  for (int i = 1; i <= 5; ++i) {
    // `i` is captured by value and the rest by reference. The finger moves 40 units left per
    // frame, 200 in all.
    feed = [&, i] { world.GetInput().TouchMove(1, slotScreen - mb::Vec2{40.0f * i, 0}); };
    Step();
  }
  EXPECT_TRUE(scroll->IsDragging());
  // The content has followed the whole 200 units, so nothing of the movement made before the drag
  // was recognised is lost. The last delta covers one frame only, 40.
  EXPECT_NEAR(crt->anchoredPosition.x, -200, 1e-3);
  EXPECT_NEAR(scroll->LastDragDelta().x, -40, 1e-3);
  // The slot has moved with the content, so the finger lifts over the very button it pressed.
  // Without the drag cancelling the press, this would count as a click.
  feed = [&] { world.GetInput().TouchEnd(1, slotScreen - mb::Vec2{200, 0}); };
  Step();
  EXPECT_EQ(clicks, 0);
  float afterRelease = crt->anchoredPosition.x;
  Step(5);
  EXPECT_LT(crt->anchoredPosition.x, afterRelease);  // inertia carries on
  // After this call the position has to stay exactly the same, so the check allows no tolerance.
  scroll->StopMovement();
  float stopped = crt->anchoredPosition.x;
  Step(5);
  EXPECT_EQ(crt->anchoredPosition.x, stopped);
}

TEST_F(UiWorld, FillAmountIsClampedAndAHorizontalFillCoversItsShare) {
  mb::GameObject* g = Element("Bar", {540, 960}, {1000, 50});
  auto* img = g->GetComponent<mb::Image>();
  img->type = mb::ImageType::Filled;
  img->SetFillAmount(1.7f);
  EXPECT_EQ(img->FillAmount(), 1.0f);
  img->SetFillAmount(0.25f);
  Step();
  float minX = 1e9f, maxX = -1e9f;
  // The bar is the only image in the world, so the extent of all vertices is that of its fill. It
  // starts at 540 - 500 = 40, and a quarter of 1000 makes it 250 wide.
  for (const auto& v : ui.DrawList().vertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
  }
  EXPECT_NEAR(minX, 40, 1e-3);
  EXPECT_NEAR(maxX, 40 + 250, 1e-3);
  // Clamped to 0, and an empty fill adds no vertices at all rather than a quad without width.
  img->SetFillAmount(-1);
  Step();
  EXPECT_TRUE(ui.DrawList().vertices.empty());
}

TEST_F(UiWorld, RichTextDrawsInlineSpritesColoursAndWraps) {
  ASSERT_TRUE(ui.GetFont().Loaded());
  mb::GameObject* g = world.CreateGameObject("Coins", &canvasObject->GetTransform());
  auto* rt = g->AddComponent<mb::RectTransform>();
  rt->sizeDelta = {400, 400};
  auto* label = g->AddComponent<mb::Label>();
  label->text = "<sprite=\"Circle\" index=0>120 <color=#FF0000>red</color> <size=20>small</size>";
  // Layout is called directly with a rectangle, font and atlas, so this test needs no frame.
  const auto& quads = label->Layout(rt->LocalRect(), ui.GetFont(), ui.Atlas());
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads.front().texture, mb::UiTextureId::Atlas);  // the sprite comes first
  int red = 0;
  for (const auto& q : quads)
    if (q.styled && q.color == mb::Color(1, 0, 0, 1)) ++red;
  // One quad for each letter of "red". The sprite and the text around it must not take on that
  // colour.
  EXPECT_EQ(red, 3);
  // The inline sprite counts as one character of three bytes, and the tags leave no trace. The
  // literal is split because a hex escape takes in every hex digit that follows, so "120" would
  // otherwise become part of the last byte.
  EXPECT_EQ(label->PlainText(), "\xEF\xBF\xBC" "120 red small");
  // A narrow box breaks the line at spaces.
  label->text = "one two three four";
  label->Layout({-100, -200, 200, 400}, ui.GetFont(), ui.Atlas());
  // The preferred size describes the latest layout: in a box 200 wide the text needs more than two
  // font heights, while no line may be wider than the box.
  EXPECT_GT(label->PreferredSize().y, label->fontSize * 2);
  EXPECT_LE(label->PreferredSize().x, 200.0f);
}

namespace {
class TapCounter final : public mb::Component {
 public:
  int clicks = 0;
  void Tap() { ++clicks; }
  // Makes the method reachable by name. A scene file refers to it as the registered type name, a
  // dot and this name: "TapCounter.Tap".
  static void Describe(mb::TypeBuilder<TapCounter>& t) { t.Method("Tap", &TapCounter::Tap); }
};
}  // namespace

TEST_F(UiWorld, AButtonInASceneFileCallsTheMethodItIsBoundTo) {
  // The type has to be registered before the scene loads, because the scene text names it both as
  // a component and as the target of the click.
  mb::ComponentRegistry::Instance().Add<TapCounter>("TapCounter");
  world.Assets().AddSceneText("Menu", R"({"name": "Menu", "objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "scaleFactor": 1}, {"type": "RectTransform"}],
     "children": [
       {"name": "Counter", "components": [{"type": "TapCounter"}]},
       {"name": "Play", "components": [
         {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 120]},
         {"type": "Image", "sprite": "Panel", "imageType": "Sliced"},
         {"type": "Button", "onClick": [{"target": "Canvas/Counter", "method": "TapCounter.Tap"}]}]}]}]})");
  world.Scenes().LoadSceneAsync("Menu", mb::LoadSceneMode::Single);
  Step(2);
  mb::GameObject* play = world.FindByPath("Canvas/Play");
  ASSERT_NE(play, nullptr);
  mb::Vec2 p;
  ASSERT_TRUE(ui.ScreenPointOf(*play, p));
  feed = [&] { world.GetInput().MouseDown(p); };
  Step();
  feed = [&] { world.GetInput().MouseUp(p); };
  Step();
  EXPECT_EQ(world.FindByPath("Canvas/Counter")->GetComponent<TapCounter>()->clicks, 1);

  mb::MemorySink log;
  // The sink is put in place only now, so it sees nothing of the first scene's loading.
  mb::ScopedLogSink scope(log);
  world.Assets().AddSceneText("Bad", R"({"name": "Bad", "objects": [{"name": "B", "components": [
    {"type": "Button", "onClick": [{"target": "B", "method": "TapCounter.Nope"}]}]}]})");
  world.Scenes().LoadSceneAsync("Bad", mb::LoadSceneMode::Additive);
  Step(2);
  EXPECT_EQ(log.CountContaining("unknown method \"TapCounter.Nope\""), 1u);
  // A binding that cannot be resolved refuses the whole scene, not only the button, so a wrong
  // name shows up on loading instead of as a button that does nothing.
  EXPECT_EQ(world.FindScene("Bad"), nullptr);
}

TEST_F(UiWorld, ComponentsAddedOrRemovedAfterTheFirstFrameTakeEffectOnTheNext) {
  mb::GameObject* panel = Element("Panel", {540, 960}, {600, 600});
  // With the panel out of the hit tests, a ray through the centre can only meet the button or
  // nothing, which keeps the checks below unambiguous.
  panel->GetComponent<mb::Image>()->raycastTarget = false;
  mb::GameObject* g = Element("Button", {300, 300}, {200, 200}, panel);
  auto* button = g->AddComponent<mb::Button>();
  Step();
  ASSERT_EQ(ui.Raycast({540, 960}), g);
  auto* group = panel->AddComponent<mb::CanvasGroup>();
  group->blocksRaycasts = false;
  Step();
  EXPECT_EQ(ui.Raycast({540, 960}), nullptr);
  group->blocksRaycasts = true;
  // The two flags differ: without blocksRaycasts the ray passes through the button, without
  // interactable the button is still hit but reports that it cannot be used.
  group->interactable = false;
  Step();
  EXPECT_EQ(ui.Raycast({540, 960}), g);
  EXPECT_FALSE(button->IsInteractable());
  world.Destroy(group);
  Step(2);
  EXPECT_TRUE(button->IsInteractable());
  // A mask added later clips the button where it leaves the panel.
  g->GetComponent<mb::RectTransform>()->anchoredPosition = {600, 300};
  Step();
  ASSERT_EQ(ui.Raycast({540 + 250, 960}), g);
  panel->AddComponent<mb::RectMask>();
  Step();
  EXPECT_EQ(ui.Raycast({540 + 250, 960}), g);
  EXPECT_EQ(ui.Raycast({540 + 350, 960}), nullptr);
}

TEST_F(UiWorld, HitTestsFollowTheDrawnShapeOfTurnedTiltedAndFlattenedElements) {
  mb::GameObject* diamond = Element("Diamond", {540, 960}, {200, 200});
  diamond->GetTransform().SetLocalEulerAngles({0, 0, 45});
  mb::GameObject* tilted = Element("Tilted", {540, 400}, {200, 200});
  tilted->GetTransform().SetLocalEulerAngles({0, 60, 0});  // turned about y: drawn half as wide
  Element("Popping", {540, 1500}, {200, 200})->GetTransform().SetLocalScale({0, 0, 1});  // a pop-in's start
  Step();
  // Expected reach from each centre: the diamond's tips lie at 100 x 1.414, about 141, along the
  // axes, and a point is inside while its x and y distances add up to less than that, so 90 + 90
  // misses. The tilted square is 100 x cos 60 = 50 wide to each side, so 45 hits and 60 misses.
  // The element scaled to 0 has no area and must miss even at its own centre.
  struct Case {
    mb::Vec2 point;
    mb::GameObject* expected;
  } cases[] = {
      {{540 + 130, 960}, diamond},     // a tip, outside the unrotated square
      {{540 + 90, 960 + 90}, nullptr},  // a corner of the unrotated square, outside the diamond
      {{540, 960}, diamond},
      {{540 + 45, 400}, tilted},
      {{540 + 60, 400}, nullptr},
      {{540, 1500}, nullptr},
      {{50, 50}, nullptr},  // near the screen origin, where a flattened target's local space collapses
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.point.x << ", " << k.point.y);
    EXPECT_EQ(ui.Raycast(k.point), k.expected);
  }
}
