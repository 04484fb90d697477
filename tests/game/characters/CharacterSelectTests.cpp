// The character collection in the booted game, reached from the home screen's character button.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/ui/PageScrollRect.h"
#include "game/ui/SelectableCharacter.h"
#include "game/ui/UICharacterSelectController.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::CoinManager;
using mallowby::GameState;
using mallowby::PageScrollRect;
using mallowby::SaveData;
using mallowby::UICharacterSelectController;
using mbtest::GameWorld;

constexpr const char* kScreen = "CharacterSelectScreen/Screen";
const std::string kCoin = "<sprite=\"IconCoin\" index=0>";

std::vector<std::string> Unlocked() { return SaveData::Savedatabase().GetStringList("ActivatedCharacters", {}); }
int Balance() { return CoinManager::Instance()->OwnedCoin.Value(); }

class CharacterScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.BootToMenu());
    mb::GameObject* g = game.World().FindByPath(kScreen);
    ASSERT_NE(g, nullptr);
    screen = g->GetComponent<UICharacterSelectController>();
    ASSERT_NE(screen, nullptr);
    strip = game.World().FindByPath(std::string(kScreen) + "/Strip")->GetComponent<PageScrollRect>();
    ASSERT_NE(strip, nullptr);
  }
  void SetBalance(int n) { CoinManager::Instance()->AddCoin(n - Balance()); }
  void Open() {
    game.Click(game.ScreenPointOf("HomeScreen/CharacterButton"));
    game.StepSeconds(1);
    ASSERT_EQ(game.State(), GameState::CharacterSelect);
  }
  mb::GameObject* Find(const std::string& path) { return game.World().FindByPath(std::string(kScreen) + "/" + path); }
  bool Shown(const std::string& path) {
    mb::GameObject* g = Find(path);
    return g && g->ActiveInHierarchy();
  }
  std::string Text(const std::string& path) { return Find(path)->GetComponent<mb::Label>()->text; }
  float ContentX() { return strip->content->anchoredPosition.x; }
  mb::Color BodyOf(int slot) {
    mb::GameObject* g = screen->Ids().size() > static_cast<size_t>(slot)
                            ? Find("Strip/Content/Row/" + (slot == 0 ? std::string("Random") : screen->Ids()[slot]))
                            : nullptr;
    return g->GetComponentInChildren<mb::MeshRenderer>()->color;
  }

  GameWorld game;
  UICharacterSelectController* screen = nullptr;
  PageScrollRect* strip = nullptr;
};

TEST_F(CharacterScreen, AFirstShowingStandsAtTheRandomSlotWithOnlyTheFirstCharacterUnlocked) {
  Open();
  EXPECT_TRUE(game.World().FindByPath(kScreen)->GetComponent<mb::Canvas>()->Enabled());
  // The preview camera draws the screen and its models, under the preview's light.
  EXPECT_TRUE(game.World().FindByPath("CharacterSelectScreen/PreviewCamera")->ActiveInHierarchy());
  EXPECT_TRUE(game.World().FindByPath("CharacterSelectScreen/PreviewLight")->ActiveInHierarchy());
  EXPECT_FLOAT_EQ(ContentX(), 0);
  EXPECT_EQ(screen->SelectedId(), "random");
  EXPECT_EQ(Text("GachaButton/Face/Label"), kCoin + "500");
  EXPECT_TRUE(Shown("GachaButton"));
  EXPECT_FALSE(Shown("PlayButton"));
  const auto& ids = screen->Ids();
  ASSERT_EQ(ids.size(), mallowby::ResourceManager::Instance()->ids.size() + 1);
  EXPECT_EQ(ids[0], "random");
  const mb::Color locked = BodyOf(2);
  EXPECT_NE(BodyOf(1), locked) << "the catalogue's first character is unlocked";
  for (size_t i = 3; i < ids.size(); ++i) EXPECT_EQ(BodyOf(static_cast<int>(i)), locked) << ids[i];
}


TEST_F(CharacterScreen, AFirstUnlockWithExactlyThePriceEmptiesTheBalanceDoublesThePriceAndStoresOneMoreId) {
  SetBalance(500);
  Open();
  screen->TapGachaButton();
  EXPECT_EQ(Balance(), 0);
  EXPECT_EQ(SaveData::GetInt("CostRadomOpen", 0), 1000);
  const auto unlocked = Unlocked();
  ASSERT_EQ(unlocked.size(), 2u);
  EXPECT_EQ(unlocked[0], screen->Ids()[1]);
  EXPECT_TRUE(game.Log().Contains("play_gacha"));
  // The strip lands on the new character, which comes back unlocked and focused with play offered.
  game.StepSeconds(3.5f);
  EXPECT_EQ(screen->SelectedId(), unlocked[1]);
  EXPECT_TRUE(Shown("PlayButton"));
  EXPECT_FALSE(Shown("GachaButton"));
  const mb::Color locked = game.World().FindByPath(std::string(kScreen) + "/Strip/Content/Row/" + screen->Ids()[1])
                              ->GetComponent<mallowby::SelectableCharacter>()
                              ->DisableMaterial();
  int lookUnlocked = 0;
  for (size_t i = 1; i < screen->Ids().size(); ++i) lookUnlocked += !(BodyOf(static_cast<int>(i)) == locked);
  EXPECT_EQ(lookUnlocked, 2) << "the new character wears its own colours after the unlock animation";
}

TEST_F(CharacterScreen, TheLastLockedCharacterIsAlwaysTheOnePicked) {
  std::vector<std::string> all = mallowby::ResourceManager::Instance()->ids;
  const std::string last = all.back();
  all.pop_back();
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", all);
  SetBalance(100000);
  Open();
  screen->TapGachaButton();
  const auto unlocked = Unlocked();
  ASSERT_EQ(unlocked.size(), all.size() + 1);
  EXPECT_EQ(unlocked.back(), last);
  game.StepSeconds(3.5f);
  EXPECT_EQ(screen->SelectedId(), last);
}

TEST_F(CharacterScreen, WithEveryCharacterUnlockedTheRandomSlotOffersNothingAndChargesNothing) {
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", mallowby::ResourceManager::Instance()->ids);
  SetBalance(5000);
  Open();
  EXPECT_EQ(screen->SelectedId(), "random");
  EXPECT_FALSE(Shown("GachaButton"));
  EXPECT_FALSE(Shown("PlayButton"));
  screen->TapGachaButton();
  EXPECT_EQ(Balance(), 5000);
  EXPECT_EQ(SaveData::GetInt("CostRadomOpen", 500), 500);
}

// The drag's end position in pages and the last frame's movement in pixels, and where it settles.
TEST(PageSnap, FlicksAdvanceOnePagePerFiftyPixelsRoundedHalfToEvenAndStayOnTheStrip) {
  struct Case {
    float page;
    float lastDelta;
    int expected;
  } cases[] = {
      {2, -75, 4},   // -1.5 rounds to -2
      {2, 25, 2},    // 0.5 rounds to 0
      {2, 75, 0},    // 1.5 rounds to 2: back two
      {2.4f, 0, 2},  // a slow drag: the nearest page
      {2.5f, 0, 2},  // halves to even
      {3.5f, 0, 4},
      {-1.3f, 0, 0},    // dragged past the first page
      {0, 400, 0},      // a hard swipe back from the first page
      {9, 0, 6},        // past the last page
      {5, -1000, 6},    // a hard swipe on from near the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageScrollRect::SnapPage(-c.page * 330, 330, 7, c.lastDelta), c.expected)
        << "page " << c.page << ", last movement " << c.lastDelta;
}

TEST_F(CharacterScreen, ADragSettlesOnTheNearestSlotAndFocusesIt) {
  Open();
  const float interval = strip->Interval();
  mb::Vec2 at = game.ScreenPointOf(std::string(kScreen) + "/Strip");
  game.Queue([at](mb::Input& in) { in.MouseDown(at); });
  game.Step();
  // 1.8 slots to the left, slowly enough that the last frame flicks nothing.
  const int steps = 30;
  const float dx = -interval * 1.8f / steps;
  for (int i = 1; i <= steps; ++i) {
    mb::Vec2 p{at.x + dx * static_cast<float>(i), at.y};
    game.Queue([p](mb::Input& in) { in.MouseMove(p); });
    game.Step();
  }
  mb::Vec2 end{at.x + dx * steps, at.y};
  game.Queue([end](mb::Input& in) { in.MouseUp(end); });
  game.Step();
  game.StepSeconds(1);
  EXPECT_NEAR(ContentX(), -2 * interval, 0.5f);
  EXPECT_EQ(screen->SelectedId(), screen->Ids()[2]);
  EXPECT_FALSE(Shown("PlayButton")) << "the second character is locked";
}

// A tap on a slot beside the centre brings that slot to the centre, which focuses it; a tap back on
// an unlocked one offers play with it.
TEST_F(CharacterScreen, TappingASlotScrollsTheStripToItAndFocusesIt) {
  Open();
  const float interval = strip->Interval();
  const auto& ids = screen->Ids();
  ASSERT_GE(ids.size(), 3u);
  const mb::Vec2 second = game.ScreenPointOf(std::string(kScreen) + "/Strip/Content/Row/Taps/" + ids[2]);
  ASSERT_GE(second.x, 0) << "the slot has a tap target on screen";
  game.Tap(second);
  game.StepSeconds(1);
  EXPECT_NEAR(ContentX(), -2 * interval, 0.5f);
  EXPECT_EQ(screen->SelectedId(), ids[2]);
  EXPECT_FALSE(Shown("PlayButton")) << "the second character is locked";

  game.Tap(game.ScreenPointOf(std::string(kScreen) + "/Strip/Content/Row/Taps/" + ids[1]));
  game.StepSeconds(1);
  EXPECT_NEAR(ContentX(), -interval, 0.5f);
  EXPECT_EQ(screen->SelectedId(), ids[1]);
  EXPECT_TRUE(Shown("PlayButton")) << "the first character is unlocked";
}

// Every catalogue character stands on the strip in catalogue order, one page each: the last one can
// be scrolled to and focused, and its neighbour's tap target brings that one back. A locked character
// is a grey silhouette, ears and hats included; an unlocked one wears all its colours.
TEST_F(CharacterScreen, TheStripShowsEveryCatalogueCharacterInOrder) {
  Open();
  const auto& ids = screen->Ids();
  const auto& slots = screen->Slots();
  ASSERT_EQ(slots.size(), ids.size());
  EXPECT_EQ(strip->PageNum(), static_cast<int>(ids.size()));
  for (size_t i = 1; i < slots.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    ASSERT_NE(slots[i].Get(), nullptr);
    EXPECT_EQ(slots[i]->Name(), ids[i]);
    EXPECT_EQ(slots[i]->GetComponent<mallowby::SelectableCharacter>()->Title(), ids[i]);
    EXPECT_NEAR(slots[i]->GetTransform().LocalPosition().x - slots[i - 1]->GetTransform().LocalPosition().x,
                strip->Interval(), 1e-3f);
    EXPECT_FALSE(slots[i]->GetComponentInChildren<mb::ParticleSystem>()) << "no walking dust on the strip";
    std::vector<mb::MeshRenderer*> parts;
    slots[i]->GetComponentsInChildren<mb::MeshRenderer>(parts);
    ASSERT_GE(parts.size(), 2u) << "a body and its details";
    const mb::Color locked = slots[i]->GetComponent<mallowby::SelectableCharacter>()->DisableMaterial();
    int grey = 0;
    for (const mb::MeshRenderer* part : parts) grey += part->color == locked;
    if (i == 1)
      EXPECT_EQ(grey, 0) << "the starter is unlocked";
    else
      EXPECT_EQ(grey, static_cast<int>(parts.size())) << "locked";
  }

  const int last = static_cast<int>(ids.size()) - 1;
  strip->ScrollTo(last, 0.5f);
  game.StepSeconds(1);
  EXPECT_EQ(screen->SelectedId(), ids.back());
  EXPECT_EQ(Text("NamePlate/Label"), ids.back());
  game.Tap(game.ScreenPointOf(std::string(kScreen) + "/Strip/Content/Row/Taps/" + ids[last - 1]));
  game.StepSeconds(1);
  EXPECT_NEAR(ContentX(), -(last - 1) * strip->Interval(), 0.5f);
  EXPECT_EQ(screen->SelectedId(), ids[last - 1]);
}

TEST_F(CharacterScreen, LeavingAndComingBackReturnsTheStripToTheRandomSlot) {
  Open();
  strip->ScrollTo(3, 0.5f);
  game.StepSeconds(1);
  ASSERT_EQ(screen->SelectedId(), screen->Ids()[3]);
  screen->BackToHome();
  game.StepSeconds(1);
  ASSERT_EQ(game.State(), GameState::Menu);
  Open();
  EXPECT_FLOAT_EQ(ContentX(), 0);
  EXPECT_EQ(screen->SelectedId(), "random");
  EXPECT_TRUE(Shown("GachaButton"));
}

TEST_F(CharacterScreen, PlayStoresTheCharacterAndTheStagePlayerWearsItsModel) {
  const std::string mint = mallowby::ResourceManager::Instance()->ids[1];
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", {mallowby::ResourceManager::Instance()->ids[0], mint});
  Open();
  strip->ScrollTo(2, 0.5f);
  game.StepSeconds(1);
  ASSERT_TRUE(Shown("PlayButton"));
  game.Click(game.ScreenPointOf(std::string(kScreen) + "/PlayButton"));
  game.StepSeconds(1);
  EXPECT_EQ(SaveData::GetString("CurrentCharacter", ""), mint);
  EXPECT_EQ(game.State(), GameState::Menu);
  EXPECT_TRUE(game.Log().Contains("select_character"));
  // The run after it starts with the chosen model.
  game.Tap({540, 960});
  game.StepSeconds(0.5f);
  ASSERT_EQ(game.State(), GameState::Playing);
  mb::GameObject* player = game.World().FindByPath("Player");
  ASSERT_NE(player, nullptr);
  bool wearsMint = false;
  std::function<void(mb::Transform&)> visit = [&](mb::Transform& t) {
    wearsMint = wearsMint || t.GetGameObject().Name().find(mint + "_Player") != std::string::npos;
    for (mb::Transform* c : t.Children()) visit(*c);
  };
  visit(player->GetTransform());
  EXPECT_TRUE(wearsMint);
}

TEST_F(CharacterScreen, TheEarnCoinsButtonAsksForItsAdvertisementPaysAndComesBackWhenTheNextLoads) {
  Open();
  EXPECT_EQ(Text("EarnCoinButton/Face/Label"), "+1000 <sprite=\"IconVideoAds\" index=0>");
  auto* ads = mallowby::AdManager::Instance();
  ASSERT_TRUE(game.StepUntil([ads] { return ads->LoadedEarnCoinRewardAd(); }, 600, 5));
  const int asked = ads->RequestCount(mallowby::AdName::EarnCoin);
  screen->TapEarnCoin();
  EXPECT_EQ(ads->RequestCount(mallowby::AdName::EarnCoin), asked + 1);
  EXPECT_EQ(Text("EarnCoinButton/Face/Label"), "Ad Loading...");
  const int before = Balance();
  screen->SuccessReward();
  EXPECT_EQ(Balance(), before + 1000);
  screen->SuccessLoadAd();
  EXPECT_EQ(Text("EarnCoinButton/Face/Label"), "+1000 <sprite=\"IconVideoAds\" index=0>");
}

}  // namespace

namespace {

// The strip is built from the catalogue: a character added to "Manager" alone (no change to the
// screen) gets a slot with its model and a tap target, and the random unlock can give it.
TEST(CharacterScreenCatalogue, ACharacterAddedToTheCatalogueGetsItsOwnSlotAndCanBeUnlocked) {
  GameWorld game;
  std::ifstream in(MB_BUILD_DIR "/assets/scenes/Manager.scene.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string scene = text.str();
  const size_t list = scene.find("\"ids\": [");
  ASSERT_NE(list, std::string::npos);
  scene.insert(scene.find(']', list), R"(, "Extra")");
  game.World().Assets().AddSceneText("Manager", scene);
  ASSERT_TRUE(game.BootToMenu());
  std::vector<std::string> all = mallowby::ResourceManager::Instance()->ids;
  ASSERT_EQ(all.back(), "Extra");
  all.pop_back();
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", all);
  CoinManager::Instance()->AddCoin(500 - Balance());
  game.Click(game.ScreenPointOf("HomeScreen/CharacterButton"));
  game.StepSeconds(1);
  ASSERT_EQ(game.State(), GameState::CharacterSelect);
  auto* screen = game.World().FindByPath(kScreen)->GetComponent<UICharacterSelectController>();
  ASSERT_EQ(screen->Slots().size(), all.size() + 2);
  EXPECT_NE(game.World().FindByPath(std::string(kScreen) + "/Strip/Content/Row/Extra/Model"), nullptr);
  EXPECT_NE(game.World().FindByPath(std::string(kScreen) + "/Strip/Content/Row/Taps/Extra"), nullptr);

  screen->TapGachaButton();
  EXPECT_EQ(Balance(), 0);
  ASSERT_EQ(Unlocked().size(), all.size() + 1);
  EXPECT_EQ(Unlocked().back(), "Extra");
  game.StepSeconds(3.5f);
  EXPECT_EQ(screen->SelectedId(), "Extra");
}

}  // namespace

namespace {

// Play shows as soon as an unlock is bought, while the strip still scrolls to the new character: a
// press then must not store the random slot as the character to play.
TEST_F(CharacterScreen, PlayPressedBeforeTheStripLandsOnTheUnlockedCharacterDoesNothing) {
  SetBalance(500);
  Open();
  screen->TapGachaButton();
  ASSERT_EQ(Unlocked().size(), 2u);
  screen->TapPlayButton();
  EXPECT_EQ(SaveData::GetString("CurrentCharacter", ""), "");
  EXPECT_EQ(game.State(), GameState::CharacterSelect);

  game.StepSeconds(2);  // the strip has landed on the new character
  screen->TapPlayButton();
  EXPECT_EQ(SaveData::GetString("CurrentCharacter", ""), Unlocked().back());
  EXPECT_EQ(game.State(), GameState::Menu);
}

}  // namespace
