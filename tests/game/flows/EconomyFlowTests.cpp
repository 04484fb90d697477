// One economy session as a player goes through it from a first launch: coins earned by the character
// screen's advertisement, a random character bought with them and played, levels cleared one after
// another up to the roulette, a spin paid by its advertisement, a run's reward doubled by another, and
// every report of that session in the analytics queue file, once each and in the order it was made.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/core/LevelManager.h"
#include "game/core/StageManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/services/LogManager.h"
#include "game/ui/UICharacterSelectController.h"
#include "tests/game/flows/FlowPlayer.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::AdManager;
using mallowby::CoinManager;
using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::LogManager;
using mallowby::SaveData;
using mbtest::ClickWhenShown;
using mbtest::GameWorld;
using mbtest::PlayRun;
using mbtest::TempDir;

constexpr const char* kCharacters = "CharacterSelectScreen/Screen";
constexpr const char* kNext = "SuccessPopup/Panel/NextButton";
constexpr const char* kTwice = "SuccessPopup/Panel/TwiceButton";
constexpr const char* kRoulette = "RouletteScreen";

int Balance() { return CoinManager::Instance()->OwnedCoin.Value(); }

bool HasDescendant(const mb::GameObject& g, const std::string& name) {
  for (mb::Transform* child : g.GetTransform().Children())
    if (child->GetGameObject().Name() == name || HasDescendant(child->GetGameObject(), name)) return true;
  return false;
}

// An event as the comparisons see it: its name, and the placement for advertisement events
// ("ad_offer:EarnCoin").
std::string KeyOf(const std::string& name, const std::string& placement) {
  return placement.empty() ? name : name + ":" + placement;
}

// The "[Analytics] <call> <arguments>" lines of the session, as keys (the client's own notes under the
// same tag start with a capital and are no reports). The next level's report is logged as
// "level_next" and sent as the event "next".
std::vector<std::string> LoggedReports(const mb::MemorySink& log) {
  std::vector<std::string> keys;
  const std::string tag = "[Analytics] ";
  for (const auto& e : log.Entries()) {
    const size_t at = e.line.find(tag);
    if (at == std::string::npos) continue;
    const size_t from = at + tag.size();
    if (from >= e.line.size() || !std::islower(static_cast<unsigned char>(e.line[from]))) continue;
    std::string call = e.line.substr(from, e.line.find(' ', from) - from);
    if (call == "level_next") call = "next";
    std::string placement;
    const size_t p = e.line.find(" placement_id=", from);
    if (p != std::string::npos) {
      const size_t v = p + 14;
      placement = e.line.substr(v, e.line.find(' ', v) - v);
    }
    keys.push_back(KeyOf(call, placement));
  }
  return keys;
}

// Whether `wanted` appears within `all` in its order (other entries may come between).
testing::AssertionResult InOrder(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
  size_t at = 0;
  for (const std::string& w : wanted) {
    while (at < all.size() && all[at] != w) ++at;
    if (at == all.size()) return testing::AssertionFailure() << "\"" << w << "\" missing or out of order";
    ++at;
  }
  return testing::AssertionSuccess();
}

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + " ";
  return out;
}

TEST(EconomyFlow, AFirstLaunchEarnsUnlocksPlaysSpinsAndDoublesWithEveryReportQueuedOnceInOrder) {
  TempDir dir;
  TempDir data;
  // Five levels so that the next level after index 3 exists and brings the roulette; interstitials
  // only from a level never reached, so that no full-screen advertisement comes between the clicks.
  const std::string remote = dir.File("remote.json");
  std::ofstream(remote) << R"({"scene_names": {"sceneNames": ["Level1", "Level2", "Level3", "Level1", "Level2"]},)"
                        << R"( "interstitial_start_level": 1000})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = remote;
  GameWorld game(data.Str(), options);
  ASSERT_TRUE(game.BootToMenu());
  auto* ads = AdManager::Instance();
  auto* coins = CoinManager::Instance();
  auto* levels = LevelManager::Instance();
  ASSERT_EQ(Balance(), 0);
  ASSERT_EQ(levels->CurrentLevel(), 0);

  // ---- the character screen: coins by its advertisement, a random unlock with them, and play.
  ASSERT_TRUE(ClickWhenShown(game, "HomeScreen/CharacterButton"));
  game.StepSeconds(1);
  ASSERT_EQ(game.State(), GameState::CharacterSelect);
  auto* screen = game.World().FindByPath(kCharacters)->GetComponent<mallowby::UICharacterSelectController>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(game.StepUntil([ads] { return ads->LoadedEarnCoinRewardAd(); }, 600, 5));
  ASSERT_TRUE(ClickWhenShown(game, std::string(kCharacters) + "/EarnCoinButton"));
  ASSERT_TRUE(game.WatchAd());
  EXPECT_EQ(Balance(), 1000);

  ASSERT_TRUE(ClickWhenShown(game, std::string(kCharacters) + "/GachaButton"));
  EXPECT_EQ(Balance(), 500);
  EXPECT_EQ(SaveData::GetInt("CostRadomOpen", 0), 1000);
  const auto unlocked = SaveData::Savedatabase().GetStringList("ActivatedCharacters", {});
  ASSERT_EQ(unlocked.size(), 2u);
  const std::string won = unlocked[1];
  // The player watches the strip carry the new character into the focus before playing it.
  ASSERT_TRUE(game.StepUntil([&] { return screen->SelectedId() == won; }, 300)) << "the strip lands on " << won;
  game.StepSeconds(2);  // its unlock animation
  EXPECT_EQ(screen->SelectedId(), won);
  ASSERT_TRUE(ClickWhenShown(game, std::string(kCharacters) + "/PlayButton"));
  game.StepSeconds(1);
  EXPECT_EQ(game.State(), GameState::Menu);
  EXPECT_EQ(SaveData::GetString("CurrentCharacter", ""), won);

  // ---- levels 1 to 4 by the level bot, each on to the next by the success popup.
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    ASSERT_EQ(levels->CurrentLevel(), level);
    ASSERT_EQ(PlayRun(game), GameState::Success);
    mb::GameObject* player = mallowby::StageManager::Instance()->player.Get();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(HasDescendant(*player, won + "_Player")) << "the run is played with the bought character";
    ASSERT_TRUE(ClickWhenShown(game, kNext));
    ASSERT_TRUE(mbtest::WaitForHome(game));
  }
  ASSERT_EQ(levels->CurrentLevel(), 4);

  // ---- the roulette over the home screen of level index 4: a spin paid by its advertisement.
  ASSERT_TRUE(game.World().FindByPath(kRoulette)->GetComponent<mb::Canvas>()->Enabled())
      << "the roulette opens on the way to level index 4";
  const int beforeSpin = Balance();
  ASSERT_TRUE(ClickWhenShown(game, std::string(kRoulette) + "/SpinButton"));
  ASSERT_TRUE(game.WatchAd());
  // The back button comes back once the wheel has stopped and the prize is paid.
  ASSERT_TRUE(ClickWhenShown(game, std::string(kRoulette) + "/BackButton", 10));
  EXPECT_GT(Balance(), beforeSpin) << "the first spin of a visit pays coins";
  game.StepFrames(2);
  EXPECT_FALSE(game.World().FindByPath(kRoulette)->GetComponent<mb::Canvas>()->Enabled());
  EXPECT_EQ(game.State(), GameState::Menu);

  // ---- a run whose reward is doubled by the success popup's advertisement.
  ASSERT_EQ(PlayRun(game), GameState::Success);
  const int afterRun = Balance();
  const int reward = coins->CalcBonusCoin();
  ASSERT_GT(reward, 0);
  ASSERT_TRUE(ClickWhenShown(game, kTwice));
  ASSERT_TRUE(game.WatchAd());
  EXPECT_EQ(Balance(), afterRun + reward);

  // ---- the session's reports: the queue file holds exactly what was logged, in order.
  ASSERT_NE(LogManager::Instance()->Client(), nullptr);
  LogManager::Instance()->Client()->Flush();
  std::ifstream in(std::filesystem::path(game.DataDirectory()) / LogManager::kQueueFile);
  ASSERT_TRUE(in) << "no analytics queue file";
  std::vector<std::string> queued;
  std::string session;
  uint64_t seq = 0;
  for (std::string line; std::getline(in, line);) {
    const auto event = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(event.is_object()) << line;
    if (session.empty()) session = event.value("session", "");
    EXPECT_EQ(event.value("session", ""), session) << "one launch, one session";
    EXPECT_EQ(event.value("seq", uint64_t{0}), ++seq) << line;
    const auto params = event.value("params", nlohmann::json::object());
    queued.push_back(KeyOf(event.value("name", ""), params.value("placement_id", "")));
  }
  const std::vector<std::string> logged = LoggedReports(game.Log());
  EXPECT_EQ(queued, logged) << "queued: " << Joined(queued) << "\nlogged: " << Joined(logged);

  // What the session did, report by report: a rewarded advertisement is offered, starts and completes.
  std::vector<std::string> wanted = {"game_start", "earn_coin"};
  auto add = [&](std::initializer_list<std::string> keys) { wanted.insert(wanted.end(), keys); };
  auto ad = [&](const std::string& placement) {
    add({"ad_offer:" + placement, "ad_start:" + placement, "ad_complete:" + placement});
  };
  ad("EarnCoin");
  add({"got_coin", "play_gacha", "select_character"});
  for (int level = 0; level < 4; ++level) add({"level_start", "level_complete", "next"});
  add({"show_roulette", "spin_roulette"});
  ad("Roulette");
  add({"got_coin", "level_start", "level_complete", "get_twice"});
  ad("ExtraCoins");
  EXPECT_TRUE(InOrder(queued, wanted)) << Joined(queued);
}

}  // namespace
