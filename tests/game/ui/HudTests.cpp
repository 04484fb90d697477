// The HUD on the booted game: numeric size labels (isNum mode) and their placement, and the pool of
// coin icons that fly from a picked-up coin to the coin counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/BlobController.h"
#include "game/gameplay/CoinController.h"
#include "game/ui/HUDController.h"
#include "game/ui/UIIconCoinConroller.h"
#include "game/ui/UIManager.h"
#include "tests/game/ui/ScreensWorld.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::HUDController;
using mallowby::PlayManager;
using mallowby::UIManager;
using mbtest::GameWorld;
using screenstest::kOutside;

// Fixture that boots a fresh game to the menu for each test and holds on to two ends of the same
// path: sizes and coins are announced through the router, and the labels and icons that result are
// read back from the HUD. Labels are positioned as frames run, and destroyed objects leave at the
// end of a frame, so a test steps the game before it checks a position or a child count.
class Hud : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.BootToMenu());
    hud = game.World().FindByPath("HUD")->GetComponent<HUDController>();
    router = UIManager::Instance();
    // A fatal failure here makes googletest skip the test body, so the tests use both pointers
    // without checking them again.
    ASSERT_TRUE(hud && router);
  }
  template <class T>
  std::vector<T*> All() {
    // The search starts at the root objects and passes one vector to each in turn, so the result
    // spans the whole world. The pointers belong to the level loaded at that moment; collect them
    // again after Reload.
    std::vector<mb::GameObject*> roots;
    game.World().RootObjects(roots);
    std::vector<T*> out;
    for (mb::GameObject* root : roots) root->GetComponentsInChildren<T>(out, true);
    return out;
  }
  // Looked up on each call because a level load replaces the stage manager, and a stored player
  // would go stale.
  mb::GameObject& Player() { return *mallowby::StageManager::Instance()->player; }
  // A labelled object of the test's own, in front of the main camera.
  mb::Transform& Blob(const char* tag, float scale, mb::Vec3 offset = {6, 0, 0}) {
    // The object gets a tag, a scale and a position but no BlobController, so no contact or level
    // start labels it; a test has to announce it to the router itself.
    mb::GameObject* g = game.World().CreateGameObject(std::string("TestBlob ") + tag);
    g->SetTag(tag);
    g->GetTransform().SetLocalScale({scale, scale, scale});
    g->GetTransform().SetPosition(Player().GetTransform().Position() + offset);
    return g->GetTransform();
  }
  // Reads a label and the second label that is its first child. Equal texts come back once; a
  // mismatch comes back as both, such as "+1.5 | +2", so that the comparison fails and shows which
  // half is wrong. A null label gives "(none)" instead of a crash.
  static std::string Texts(const mb::GameObject* label) {
    if (!label) return "(none)";
    const std::string outer = label->GetComponent<mb::Label>()->text;
    const std::string inner = label->GetTransform().GetChild(0)->GetGameObject().GetComponent<mb::Label>()->text;
    return outer == inner ? outer : outer + " | " + inner;
  }
  // Where a label over `world` stands: canvas units from the screen's lower-left corner.
  mb::Vec2 Expected(mb::Vec3 world) {
    mb::Camera* cam = mb::Camera::Main(game.World());
    const mb::Vec3 s = cam->WorldToScreenPoint(world, game.World().App().screenSize);
    // The projection gives screen pixels while anchored positions are in canvas units, hence the
    // division: at a canvas scale of 2, pixel 300 is unit 150.
    const float scale = game.Engine().Ui().ScaleOf(hud->GetGameObject());
    return {s.x / scale, s.y / scale};
  }
  static mb::Vec2 At(const mb::GameObject* label) { return label->GetComponent<mb::RectTransform>()->anchoredPosition; }
  // Reloads the current level and waits for it.
  void Reload() {
    // The old stage's id is taken before the load. The state may already be Menu when this is
    // called, so waiting for Menu alone could end at once with the old level still in place.
    const mb::ObjectId before = mallowby::StageManager::Instance()->Id();
    mallowby::LevelManager::Instance()->LoadCurrentLevel();
    ASSERT_TRUE(game.StepUntil([&] {
      auto* stage = mallowby::StageManager::Instance();
      return stage && !(stage->Id() == before) && game.State() == GameState::Menu;
    }));
    game.StepFrames(2);
  }

  GameWorld game;
  HUDController* hud = nullptr;
  UIManager* router = nullptr;
};

TEST_F(Hud, BlobLabelsReadTheirSignAndScaleAtHalfSizeAndThePlayersReadsOneUntilASizeIsPublished) {
  struct Case {
    const char* tag;
    float scale;
    const char* text;
  };
  // A plus goes to the bigger-item tag and a minus to the other tags here, "Untagged" included.
  // Numbers carry seven significant digits without trailing zeros: a third reads 0.3333333, and
  // 12345678 has eight digits, so it rounds to 1.234568e+07.
  const Case cases[] = {{mallowby::tags::kItemBigger, 1.5f, "+1.5"},
                        {mallowby::tags::kEnemy, 2, "-2"},
                        {mallowby::tags::kItemBigger, 2.25f, "+2.25"},
                        {mallowby::tags::kEnemy, 1.0f / 3, "-0.3333333"},
                        {mallowby::tags::kItemBigger, 12345678, "+1.234568e+07"},
                        {"Untagged", 1, "-1"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    router->ShowBlobsSize(Blob(cases[i].tag, cases[i].scale));
    // Labels from earlier cases stay, so the new one is at index i.
    ASSERT_EQ(hud->BlobLabelCount(), i + 1);
    const mb::GameObject* label = hud->BlobLabel(i);
    EXPECT_EQ(Texts(label), cases[i].text);
    EXPECT_EQ(label->GetTransform().LocalScale(), (mb::Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(label->GetTransform().Parent(), &hud->GetTransform());
  }

  // Set before the label exists, so 1.75 is not shown: the label starts at "1" and follows later
  // changes. The 2.5 below appears without a frame step.
  PlayManager::Instance()->CurrentSize = 1.75f;
  router->ShowPlayerSize(Player().GetTransform());
  EXPECT_EQ(Texts(hud->PlayerLabel()), "1");
  EXPECT_EQ(hud->PlayerLabel()->GetTransform().LocalScale(), mb::Vec3::One()) << "the template's own scale";
  PlayManager::Instance()->CurrentSize = 2.5f;
  EXPECT_EQ(Texts(hud->PlayerLabel()), "2.5");
}

TEST_F(Hud, LabelsStandAboveTheirTargetsEveryFrameAndFreezeWhenTheTargetGoes) {
  mb::Transform& friendBlob = Blob(mallowby::tags::kItemBigger, 1.5f);
  mb::Transform& enemy = Blob(mallowby::tags::kEnemy, 3, {9, 0, 1});
  router->ShowBlobsSize(friendBlob);
  router->ShowBlobsSize(enemy);
  router->ShowPlayerSize(Player().GetTransform());
  PlayManager::Instance()->CurrentSize = 2;
  game.Step();
  const mb::Vec3 up{0, 1, 0};
  auto near = [](mb::Vec2 a, mb::Vec2 b) {
    return testing::AssertionResult(std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f)
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
  };
  // The height above the target is two thirds of its scale plus 2 for a blob, or plus 5 for the
  // player. Scale 1.5 gives 1 + 2 = 3, scale 3 gives 2 + 2 = 4, and the player at size 2 gives
  // 1.33 + 5 = 6.33.
  EXPECT_TRUE(near(At(hud->BlobLabel(0)), Expected(friendBlob.Position() + up * (1.5f * 2 / 3 + 2))));
  EXPECT_TRUE(near(At(hud->BlobLabel(1)), Expected(enemy.Position() + up * (3.0f * 2 / 3 + 2))));
  EXPECT_TRUE(near(At(hud->PlayerLabel()), Expected(Player().GetTransform().Position() + up * (2.0f * 2 / 3 + 5))));

  friendBlob.SetPosition(friendBlob.Position() + mb::Vec3{1, 0.5f, 0});
  game.Step();
  EXPECT_TRUE(near(At(hud->BlobLabel(0)), Expected(friendBlob.Position() + up * 3)));

  game.World().Destroy(&enemy.GetGameObject());
  game.Step();  // destroyed at the end of this frame, after its label was placed
  const mb::Vec2 frozen = At(hud->BlobLabel(1));
  // Moving the player shows that placement still runs for living targets in the same frame in
  // which the orphaned label keeps its place.
  Player().GetTransform().SetPosition(Player().GetTransform().Position() + mb::Vec3{0, 2, 0});
  game.Step();
  ASSERT_NE(hud->BlobLabel(1), nullptr) << "a label whose blob went without a contact stays";
  EXPECT_EQ(At(hud->BlobLabel(1)), frozen);
  EXPECT_TRUE(near(At(hud->PlayerLabel()), Expected(Player().GetTransform().Position() + up * (2.0f * 2 / 3 + 5))));
}

TEST_F(Hud, OnlyAKnownBlobLosesItsLabelAndTheEndOfARunRemovesEveryLabel) {
  mb::Transform& a = Blob(mallowby::tags::kItemBigger, 1);
  mb::Transform& b = Blob(mallowby::tags::kEnemy, 2);
  mb::Transform& unlabelled = Blob(mallowby::tags::kEnemy, 4);
  router->ShowBlobsSize(a);
  router->ShowBlobsSize(b);
  router->ShowPlayerSize(Player().GetTransform());
  // Four children at this point: the coin icons' parent, two blob labels and the player's label.
  const size_t children = hud->GetTransform().ChildCount();

  router->DestroyBlobSize(unlabelled);
  game.Step();
  EXPECT_EQ(hud->BlobLabelCount(), 2u);
  EXPECT_EQ(hud->GetTransform().ChildCount(), children);

  router->DestroyBlobSize(a);
  game.Step();
  ASSERT_EQ(hud->BlobLabelCount(), 1u);
  // The remaining label moves down to index 0, so an index is not a lasting handle to a blob.
  EXPECT_EQ(Texts(hud->BlobLabel(0)), "-2");
  EXPECT_EQ(hud->GetTransform().ChildCount(), children - 1);

  // Removing the player's label also clears the blob labels, which is how the end of a run empties
  // the HUD.
  router->DestroyPlayerSize();
  game.Step();
  EXPECT_EQ(hud->BlobLabelCount(), 0u);
  EXPECT_EQ(hud->PlayerLabel(), nullptr);
  EXPECT_EQ(hud->GetTransform().ChildCount(), 1u) << "only the coin icons' parent is left";
}

// isNum mode on the real course: every blob and the player are labelled when the level loads, a
// contact removes the blob's label, and the end of the run removes the rest.
TEST_F(Hud, InIsNumModeTheCourseIsLabelledAndContactsAndTheEndOfARunRemoveTheLabels) {
  // The flag has to be set before the reload, because labels are made while a level loads and the
  // booted level was loaded without it.
  mallowby::GameManager::Instance()->isNum = true;
  Reload();
  const auto blobs = All<mallowby::BlobController>();
  ASSERT_GT(blobs.size(), 1u);
  EXPECT_EQ(hud->BlobLabelCount(), blobs.size());
  ASSERT_NE(hud->PlayerLabel(), nullptr);
  EXPECT_EQ(Texts(hud->PlayerLabel()), "1");

  game.Tap(kOutside);
  mallowby::BlobController* touched = nullptr;
  for (auto* blob : blobs)
    if (blob->GetGameObject().CompareTag(mallowby::tags::kItemBigger)) touched = blob;
  ASSERT_NE(touched, nullptr);
  // Putting the blob on the player lets physics report a real contact within the next few frames.
  touched->GetTransform().SetPosition(Player().GetTransform().Position());
  game.StepFrames(3);
  EXPECT_EQ(hud->BlobLabelCount(), blobs.size() - 1);
  char size[32];
  // The same seven-digit format as the labels, so the expected text matches whatever size the
  // contact produced.
  std::snprintf(size, sizeof size, "%.7g", static_cast<double>(PlayManager::Instance()->CurrentSize.Value()));
  EXPECT_EQ(Texts(hud->PlayerLabel()), size);

  PlayManager::Instance()->EndGame();
  game.Step();
  EXPECT_EQ(hud->BlobLabelCount(), 0u);
  EXPECT_EQ(hud->PlayerLabel(), nullptr);
}

// Without isNum nothing is labelled, contacts included; coins fly all the same: two picked up in one
// frame fly two icons, each to the counter's icon in 0.5 s and gone 0.1 s later, and the counter's
// icon swells from 0.4 s to 0.6 s after the pickup.
TEST_F(Hud, WithoutIsNumNothingIsLabelledAndTwoCoinsPickedUpInOneFrameFlyTwoIcons) {
  game.Tap(kOutside);
  EXPECT_EQ(hud->BlobLabelCount(), 0u);
  EXPECT_EQ(hud->PlayerLabel(), nullptr);
  for (auto* blob : All<mallowby::BlobController>())
    if (blob->GetGameObject().CompareTag(mallowby::tags::kItemBigger)) {
      blob->GetTransform().SetPosition(Player().GetTransform().Position());
      break;
    }
  game.StepFrames(3);
  EXPECT_GT(PlayManager::Instance()->CurrentSize.Value(), 1) << "the contact happened";
  EXPECT_EQ(hud->GetTransform().ChildCount(), 1u) << "no label was made";

  const auto coins = All<mallowby::CoinController>();
  ASSERT_GE(coins.size(), 2u);
  EXPECT_EQ(hud->CoinPoolSize(), coins.size()) << "one icon per coin of the level";
  auto* playerCollider = Player().GetComponentInChildren<mb::Collider>();
  ASSERT_NE(playerCollider, nullptr);
  mb::GameObject* counterIcon = game.World().FindByPath("GeneralOverlay/Coins/Icon");
  const mb::Vec2 counterOnScreen = game.ScreenPointOf("GeneralOverlay/Coins/Icon");
  const float hudScale = game.Engine().Ui().ScaleOf(hud->GetGameObject());
  // The counter's icon is on another canvas, so its screen point is converted to the HUD's units
  // before it is compared with the flying icons.
  const mb::Vec2 counter{counterOnScreen.x / hudScale, counterOnScreen.y / hudScale};

  // Moves the first coin away from the second one's place, so the two icons have different
  // starting points.
  coins[0]->GetTransform().SetPosition(Player().GetTransform().Position() + mb::Vec3{2, 0, 0});
  // Calling the handlers directly puts both pickups in one frame, with no physics step between
  // them.
  static_cast<mb::Component*>(coins[0])->OnTriggerEnter(*playerCollider);
  static_cast<mb::Component*>(coins[1])->OnTriggerEnter(*playerCollider);
  EXPECT_EQ(hud->CoinCounter(), 2);
  const auto* first = hud->CoinIcon(0);
  const auto* second = hud->CoinIcon(1);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->IsFlying());
  EXPECT_TRUE(second->IsFlying());
  EXPECT_FALSE(hud->CoinIcon(2)->IsFlying());
  const mb::Vec2 firstStart = At(&first->GetGameObject());
  EXPECT_NE(firstStart, At(&second->GetGameObject())) << "each icon starts at its own coin";

  game.StepSeconds(0.25f);
  EXPECT_TRUE(first->IsFlying());
  EXPECT_NE(At(&first->GetGameObject()), firstStart);
  // Halfway through the 0.5 s flight the icon must be neither at its start nor at its goal.
  EXPECT_NE(At(&first->GetGameObject()), counter);
  game.StepSeconds(0.25f);  // 0.5 s: both arrived, the counter's icon swelling
  EXPECT_NEAR(At(&first->GetGameObject()).x, counter.x, 0.5f);
  EXPECT_NEAR(At(&first->GetGameObject()).y, counter.y, 0.5f);
  EXPECT_NEAR(At(&second->GetGameObject()).x, counter.x, 0.5f);
  EXPECT_GT(counterIcon->GetTransform().LocalScale().x, 1.1f);
  // Now 0.7 s after the pickup, past both the icons' end and the counter's swelling at 0.6 s.
  game.StepSeconds(0.2f);
  EXPECT_FALSE(first->IsFlying());
  EXPECT_FALSE(second->IsFlying());
  EXPECT_EQ(first->GetTransform().LocalScale(), mb::Vec3::Zero());
  EXPECT_FLOAT_EQ(counterIcon->GetTransform().LocalScale().x, 1);
}

// After three retries of the level its pool holds four icons per coin, and the count of icons flown
// goes on from where it was.
TEST_F(Hud, TheCoinPoolGrowsWithEveryLoadAndItsCountIsNeverReset) {
  const size_t perLoad = All<mallowby::CoinController>().size();
  ASSERT_GT(perLoad, 0u);
  ASSERT_EQ(hud->CoinPoolSize(), perLoad);
  // Two icons are flown before the reloads so that a kept count, 2, can be told from a reset one,
  // 0.
  router->ShowGotCoin(Player().GetTransform().Position());
  router->ShowGotCoin(Player().GetTransform().Position());
  for (int retry = 0; retry < 3; ++retry) Reload();
  // The boot's load plus three reloads, each adding one icon per coin: with 5 coins the pool would
  // hold 20.
  EXPECT_EQ(hud->CoinPoolSize(), 4 * perLoad);
  EXPECT_EQ(hud->CoinCounter(), 2);
  router->ShowGotCoin(Player().GetTransform().Position());
  // The count is also the index of the next icon, so the third flight takes icon 2 even though the
  // level was reloaded.
  EXPECT_TRUE(hud->CoinIcon(2)->IsFlying());
  EXPECT_EQ(hud->CoinCounter(), 3);
}

}  // namespace
