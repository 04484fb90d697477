// Runs played as a player would: taps and clicks, the end of a run, app pauses, restarts.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"

namespace {

namespace fs = std::filesystem;
using mallowby::GameState;
using mallowby::PlayManager;
using mbtest::GameWorld;
using mbtest::TempDir;

// Drives runs with taps, clicks and direct manager calls, and checks which state changes are
// published, what the level record keeps and what reaches the save file. A small recorder
// subscribes to the play manager and collects the changes as pairs, so a test can also prove that
// nothing happened by finding the list unchanged. A helper wins a run with fixed numbers, which
// the record and restart tests then look for. The recorder and the helper both need a booted game,
// since they use the manager instances.
constexpr mb::Vec2 kOutside{540, 700};  // the middle of the course, away from every button

// Every state published from now on, as (current, previous).
class StateLog {
 public:
  // The callback holds this object's address, so a log must stay where it was built. The bag is
  // declared after the list and is therefore destroyed first, which ends the subscription while
  // the list still exists.
  StateLog() {
    PlayManager::Instance()
        ->OnGameStateChanged()
        .Subscribe([this](const mallowby::State& s) { states.push_back({s.CurrentGameState, s.PreviousGameState}); })
        .AddTo(_bag);
  }
  // Counts only the step from Menu to Playing. A continue after a lost run (GameOver to Playing)
  // or a restart in capture mode (Playing to Playing) is not a new start.
  size_t RunsStarted() const {
    size_t n = 0;
    for (auto& s : states) n += s.first == GameState::Playing && s.second == GameState::Menu;
    return n;
  }
  std::vector<std::pair<GameState, GameState>> states;

 private:
  mb::DisposeBag _bag;
};

// A run that reaches the goal with 3 stars, 12.5 distance, 40 coins and a multiplier of 2.
void WinARun(GameWorld& game) {
  game.Tap(kOutside);
  auto* pm = PlayManager::Instance();
  auto* coins = mallowby::CoinManager::Instance();
  pm->CurrentStar = 3;
  pm->CurrentDistance = 12.5f;
  coins->earnedCoin = 40;
  coins->AddCoin(40);
  // Reaching the goal before the end is what turns the run into a success. The bonus then brings
  // the balance of 40 to 40 x 2 = 80.
  pm->Goal();
  coins->bonusRate = 2;
  pm->EndGame();
}

TEST(Play, AReleaseStartsARunOnlyOnTheHomeScreen) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  StateLog log;

  game.Tap(kOutside);
  EXPECT_EQ(log.RunsStarted(), 1u);
  ASSERT_EQ(game.State(), GameState::Playing);
  game.Tap(kOutside);
  // Press and release go into separate frames, so the key's release is tested as an input of its
  // own during the run.
  game.Step([](mb::Input& in) { in.KeyPress(mb::Key::Space); });
  game.Step([](mb::Input& in) { in.KeyRelease(mb::Key::Space); });
  EXPECT_EQ(log.states.size(), 1u) << "releases during a run change no state";

  struct Case {
    const char* name;
    void (PlayManager::*enter)();
  };
  const Case cases[] = {{"GameOver", &PlayManager::EndGame},
                        {"Loading", &PlayManager::Loading},
                        {"CharacterSelect", &PlayManager::CharacterSelect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the character screen is entered from the menu, so the game goes home first for this
    // case. The other two states are entered from wherever the previous step left the game.
    if (c.enter == &PlayManager::CharacterSelect) pm->Home();
    (pm->*c.enter)();
    // Counted after the state was entered, so that only a change caused by the tap would make the
    // numbers differ.
    const size_t before = log.states.size();
    game.Tap(kOutside);
    EXPECT_EQ(log.states.size(), before);
  }
  EXPECT_EQ(log.RunsStarted(), 1u);
  pm->Home();
  game.StepSeconds(1);  // the failed popup's closing slide leaves the middle of the screen
  game.Tap(kOutside);
  EXPECT_EQ(log.RunsStarted(), 2u);
}

TEST(Play, AClickOrATouchOnAHomeButtonStartsNoRunButATapOutsideDoes) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  StateLog log;
  // Without coins the size-up button only refreshes its labels: it opens nothing over the screen.
  auto* button = game.World().FindByPath("HomeScreen/SizeUpButton")->GetComponent<mb::Button>();
  int clicks = 0;
  // The counter shows that each press really arrived. Without it, an empty state log could also
  // mean that the presses missed the button.
  button->onClick.AddListener([&](bool) { ++clicks; });
  const mb::Vec2 onButton = game.ScreenPointOf("HomeScreen/SizeUpButton");

  game.Click(onButton);
  // A finger id other than the default 0 checks that the button takes touches from any finger, not
  // just the first.
  game.Tap(onButton, 3);
  game.Step([&](mb::Input& in) {  // pressed and released within one frame
    in.MouseDown(onButton);
    in.MouseUp(onButton);
  });
  EXPECT_EQ(clicks, 3) << "every press reached the button";
  EXPECT_TRUE(log.states.empty());

  game.Click(kOutside);
  EXPECT_EQ(log.RunsStarted(), 1u);
  EXPECT_EQ(clicks, 3);
}

TEST(Play, EndingARunPublishesItsResultAndMergesItsRecordByMaxima) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  auto* lm = mallowby::LevelManager::Instance();
  StateLog log;

  game.Tap(kOutside);
  // The star is set on a run that will be lost, to show that a failure still records stars without
  // marking the level as cleared.
  pm->CurrentStar = 1;
  pm->EndGame();
  ASSERT_EQ(log.states.back(), std::make_pair(GameState::GameOver, GameState::Playing));
  EXPECT_FALSE(lm->DataList()[0].isCleared);
  EXPECT_EQ(lm->DataList()[0].star, 1);
  EXPECT_TRUE(fs::exists(game.SaveFile()));

  pm->SkipGame();  // a continue after the failed run's advertisement
  EXPECT_EQ(log.states.back(), std::make_pair(GameState::Playing, GameState::GameOver));

  pm->Home();
  WinARun(game);
  EXPECT_EQ(log.states.back(), std::make_pair(GameState::Success, GameState::Goal));
  // This record already holds the lost run's single star. The win raises it to 3 and stores 40 x 2
  // = 80 coins.
  const mallowby::LevelData& r = lm->DataList()[0];
  EXPECT_TRUE(r.isCleared);
  EXPECT_EQ(r.star, 3);
  EXPECT_FLOAT_EQ(r.mileage, 12.5f);
  EXPECT_EQ(r.coin, 80);
  EXPECT_EQ(mallowby::CoinManager::Instance()->OwnedCoin.Value(), 80);
  EXPECT_EQ(mallowby::SaveData::GetInt("OwnedCoin", 0), 80);

  // A third run is lost on the same level. The record must keep the better result, so it stays
  // cleared with 3 stars.
  pm->Home();
  game.Tap(kOutside);
  pm->EndGame();
  EXPECT_TRUE(lm->DataList()[0].isCleared) << "a failed run after a cleared one leaves it cleared";
  EXPECT_EQ(lm->DataList()[0].star, 3);
  // Runs ended within a minute of the start request no interstitial, and level 0 never does.
  EXPECT_FALSE(game.Log().Contains("ShowAd Interstitial"));
}

TEST(Play, PauseResumeAndQuitEachWriteTheSaveFile) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  const std::string file = game.SaveFile();
  struct Case {
    const char* name;
    std::function<void(mb::World&)> act;
  };
  const Case cases[] = {{"pause", [](mb::World& w) { w.SendApplicationPause(true); }},
                        {"resume", [](mb::World& w) { w.SendApplicationPause(false); }},
                        {"quit", [](mb::World& w) { w.SendApplicationQuit(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first means that finding it afterwards proves this event wrote it, not the
    // boot or the case before.
    fs::remove(file);
    c.act(game.World());
    game.Step();
    EXPECT_TRUE(fs::exists(file));
  }
}

TEST(Play, ARestartWithTheSameDataDirectoryReadsEveryStoredKeyBack) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> stored;
  {
    GameWorld first(dir.Str());
    ASSERT_TRUE(first.BootToMenu());
    WinARun(first);
    first.World().SendApplicationQuit();
    // The values are copied as JSON text, so numbers, strings and lists can all be compared the
    // same way after the first game is gone.
    for (const std::string& key : mallowby::SaveData::Keys())
      stored.emplace_back(key, *mallowby::SaveData::Savedatabase().GetJsonString(key));
  }
  ASSERT_GE(stored.size(), 3u);  // the coins, the level records and the tracking flag at least
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  for (const auto& [key, value] : stored) {
    SCOPED_TRACE(key);
    auto read = mallowby::SaveData::Savedatabase().GetJsonString(key);
    // The value is checked before it is read, so a lost key fails here under its own name instead
    // of reading an empty optional.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, value);
  }
  EXPECT_EQ(mallowby::CoinManager::Instance()->OwnedCoin.Value(), 80);
  EXPECT_TRUE(mallowby::LevelManager::Instance()->DataList()[0].isCleared);
  EXPECT_EQ(mallowby::SaveData::GetInt("RequestedATE", 0), 1);
}

TEST(Play, CaptureModeRestartsAFailedRunByItselfAfterOnePointSixSeconds) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  mallowby::GameManager::Instance()->isAd = true;
  StateLog log;
  game.Tap(kOutside);
  // This reference does not keep the stage alive. It turns false once the object is destroyed,
  // which later proves that the old scene was unloaded.
  mb::Ref<mallowby::StageManager> stage(mallowby::StageManager::Instance());
  PlayManager::Instance()->EndGame();
  // Stops just short of the 1.6 seconds. The log then holds only the start of the run, so the
  // restart has not come too early.
  game.StepSeconds(1.5f);
  EXPECT_EQ(log.states.size(), 1u) << "no GameOver in capture mode";
  // The remaining tenth of a second fits easily into 30 frames, while a restart that comes far too
  // late still fails.
  ASSERT_TRUE(game.StepUntil([&] { return log.states.size() == 2; }, 30));
  EXPECT_EQ(log.states.back(), std::make_pair(GameState::Playing, GameState::Playing));
  EXPECT_FALSE(stage) << "the level scene was loaded again";
  EXPECT_NE(mallowby::StageManager::Instance(), nullptr);
  EXPECT_TRUE(game.Log().Contains("ResetGame"));
  EXPECT_FALSE(mallowby::SaveData::ContainsKey("LevelDataList")) << "capture mode stores no record";
}

}  // namespace
