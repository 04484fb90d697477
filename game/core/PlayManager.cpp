// The play state machine and the end of a run.
#include "game/core/PlayManager.h"

#include <cmath>

#include "engine/audio/Haptics.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"
#include "game/core/AdPlacements.h"
#include "game/core/Analytics.h"
#include "game/core/CoinLedger.h"
#include "game/core/GameManager.h"
#include "game/core/InteractionManager.h"
#include "game/core/LevelManager.h"
#include "game/core/StageManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

namespace {
// The interstitial's remote settings, made once: the end of a run reads them without building keys.
const std::string kInterstitialSpanKey = "interstitial_span_sec";
const std::string kInterstitialStartLevelKey = "interstitial_start_level";
const std::string kInterstitialWhenFailKey = "interstitial_when_fail";
}  // namespace

// The strings are the names by which fields and methods are found from outside the code, so
// renaming a member must leave its string unchanged.
void PlayManager::Describe(mb::TypeBuilder<PlayManager>& t) {
  t.Field("fogColors", &PlayManager::_fogColors);
  t.Field("skyColors", &PlayManager::_skyColors);
  t.Field("preEnemy", &PlayManager::preEnemy);
  t.Method("Home", &PlayManager::Home);
  t.Method("CharacterSelect", &PlayManager::CharacterSelect);
  t.Method("Loading", &PlayManager::Loading);
  t.Method("Next", &PlayManager::Next);
}

namespace {
// Falls back to level 0 when there is no LevelManager, so the callers below need no check of their
// own.
int CurrentLevel() {
  auto* lm = LevelManager::Instance();
  return lm ? lm->CurrentLevel() : 0;
}
// A level without a record counts as not cleared; the bounds are tested before the record is read.
bool LevelCleared(int level) {
  auto* lm = LevelManager::Instance();
  return lm && level >= 0 && static_cast<size_t>(level) < lm->DataList().size() &&
         lm->DataList()[static_cast<size_t>(level)].isCleared;
}
}  // namespace

void PlayManager::Start() {
  if (auto* im = InteractionManager::Instance()) {
    im->OnTouchUp()
        .Where([this](const mb::Unit&) { return _currentGameState == GameState::Menu; })
        .Subscribe([this] { StartGame(); })
        .AddTo(*this);
  } else {
    mb::Log::Error("[PlayManager] No InteractionManager: touches cannot start a run");
  }
  if (auto* log = GetWorld().Get<Analytics>()) {
    log->GameStart();
    // Reported only while the first level has never been cleared.
    if (CurrentLevel() == 0 && !LevelCleared(0)) log->TutorialStart();
  }
  // Counts as the last interstitial, so the first one also waits a full span from here.
  _adTimeStamp = Clock::now();
}

// Every state change goes through here. The previous state is taken before _currentGameState is
// overwritten, and both are set before publishing, so a subscriber that asks for the current state
// gets the new one.
void PlayManager::UpdateState(GameState state) {
  _state.CurrentGameState = state;
  _state.PreviousGameState = _currentGameState;
  _currentGameState = state;
  _published = true;
  _onGameStateChanged.OnNext(_state);
}

void PlayManager::StartGame() {
  if (auto* log = GetWorld().Get<Analytics>()) log->LevelStart(CurrentLevel());
  if (!StoredRequestedAte())
    if (auto* gm = GameManager::Instance()) gm->ActivateAdvertiserTracking();
  // Playing is published before the stage and the coin ledger are started, so subscribers see the
  // new state ahead of those resets.
  UpdateState(GameState::Playing);
  if (auto* stage = StageManager::Instance()) stage->StartGame();
  if (auto* coins = GetWorld().Get<CoinLedger>()) coins->StartGame();
  // The camera rig reads the play state itself; the stage reframes it for the size.
  OwnedKey = 0;
  CurrentStar = 0;
}

// The goal line belongs to a run: crossing it from the home screen (a stored size large enough to
// reach it) or after the run ended changes nothing. A new entry during Goal publishes Goal again.
void PlayManager::Goal() {
  if (_currentGameState != GameState::Playing && _currentGameState != GameState::Goal) return;
  UpdateState(GameState::Goal);
}

void PlayManager::EndGame() {
  // With no run since the last home screen or level load there is nothing to end, so nothing is
  // stored and no interstitial shows. A second call after a finished run still merges its record.
  if (_currentGameState == GameState::Menu || _currentGameState == GameState::Loading ||
      _currentGameState == GameState::CharacterSelect) {
    mb::Log::Warning(std::string("[PlayManager] EndGame in ") + GameStateName(_currentGameState) +
                     " ends no run; ignored");
    return;
  }
  mb::Time& time = GetWorld().GetTime();
  // Undoes a slow motion or a stop still in force at the end of the run; a scale of 1 or more is
  // left alone.
  if (time.timeScale < 1) time.timeScale = 1;
  // Has to run before the state moves on: after Goal becomes Success below, this test would no
  // longer recognise a goal.
  ShowInterstitialAd(_currentGameState == GameState::Goal);
  auto* log = GetWorld().Get<Analytics>();
  auto* coins = GetWorld().Get<CoinLedger>();
  auto* haptics = GetWorld().Get<mb::Haptics>();
  const int level = CurrentLevel();
  if (_currentGameState == GameState::Playing) {
    // Reports the share of the course covered, and 0 when the course has no length, which avoids a
    // division by zero.
    if (log) log->LevelFail(level, totalDistance > 0 ? CurrentDistance.Value() / totalDistance : 0);
    // Capture mode leaves here: no GameOver is published and no record is stored, and RetryForAd
    // ends the stage itself.
    if (auto* gm = GameManager::Instance(); gm && gm->isAd) {
      StartRoutine(RetryForAd());
      return;
    }
    UpdateState(GameState::GameOver);
    if (haptics) haptics->Warning();
  } else if (_currentGameState == GameState::Goal) {
    if (log) {
      log->LevelComplete(level, coins ? coins->BonusRate() : 1, CurrentStar.Value());
      // The record is looked up before Save merges this run, so the first clear of level 1 still
      // reads as not cleared and is reported.
      if (level == 1 && !LevelCleared(1)) log->TutorialComplete();
    }
    UpdateState(GameState::Success);
    // Credited before lm->Save below, which stores the ledger's balance along with the record.
    if (coins) coins->GetBonus();
    if (haptics) haptics->Success();
  }
  if (auto* stage = StageManager::Instance()) stage->EndGame();
  LevelData record;
  // Reads the state set above, so only a run that came through Goal is recorded as cleared. A
  // second call in Success skips both branches, credits no second bonus and merges the same result
  // again.
  record.isCleared = _currentGameState == GameState::Success;
  record.star = CurrentStar.Value();
  record.mileage = CurrentDistance.Value();
  record.coin = coins ? coins->CalcBonusCoin() : 0;  // earned x rate, wrapping as the ledger does
  if (auto* lm = LevelManager::Instance()) lm->Save(record);
}

// All three conditions must hold. With a span of 60 and a start level of 1, 61 seconds at level 1
// is due after a goal, while exactly 60 seconds, or level 0, is not. After a failure whenFail must
// be set too.
bool PlayManager::IsInterstitialDue(double secondsSinceLast, int spanSeconds, int currentLevel, int startLevel,
                                    bool isGoal, bool whenFail) {
  return secondsSinceLast > spanSeconds && currentLevel >= startLevel && (isGoal || whenFail);
}

void PlayManager::ShowInterstitialAd(bool isGoal) {
  RemoteConfigClient& remote = RemoteSettings::Client();
  const int span = remote.GetInt(kInterstitialSpanKey, 60);
  const int startLevel = remote.GetInt(kInterstitialStartLevelKey, 1);
  const bool whenFail = remote.GetBool(kInterstitialWhenFailKey, true);
  // Read once, so the elapsed time and the new stamp refer to the same instant.
  const auto now = Clock::now();
  const double since = std::chrono::duration<double>(now - _adTimeStamp).count();
  if (!IsInterstitialDue(since, span, CurrentLevel(), startLevel, isGoal, whenFail)) return;
  if (auto* ads = GetWorld().Get<AdPlacements>()) ads->ShowInterstitial();
  // Moved only when an interstitial was due, so a run that ends too early does not restart the
  // wait.
  _adTimeStamp = now;
}

// Runs across frames: the failed stage stays for 1.5 seconds, then the level is loaded again, and
// 0.1 seconds later Playing is published and the stage reset. The state stays Playing throughout,
// so the finished load does not lead to Menu.
mb::Routine PlayManager::RetryForAd() {
  if (auto* stage = StageManager::Instance()) stage->EndGame();
  co_await mb::WaitForSeconds(1.5);
  if (auto* lm = LevelManager::Instance()) lm->LoadCurrentLevel();
  co_await mb::WaitForSeconds(0.1);
  UpdateState(GameState::Playing);
  if (auto* stage = StageManager::Instance()) stage->ResetGame();
}

// A continue resumes a failed run only.
void PlayManager::SkipGame() {
  if (_currentGameState != GameState::GameOver) return;
  if (auto* log = GetWorld().Get<Analytics>()) log->ContinueGame(CurrentLevel());
  UpdateState(GameState::Playing);
  if (auto* stage = StageManager::Instance()) stage->SkipGame();
  if (auto* haptics = GetWorld().Get<mb::Haptics>()) haptics->LightTap();
}

// Only reports the retry; neither the state nor the level changes here.
void PlayManager::RetryGame() {
  if (auto* log = GetWorld().Get<Analytics>()) log->RetryGame(CurrentLevel());
}

void PlayManager::Loading() { UpdateState(GameState::Loading); }
void PlayManager::Home() { UpdateState(GameState::Menu); }
void PlayManager::CharacterSelect() { UpdateState(GameState::CharacterSelect); }

// Only reports the step; the level itself is changed by LevelManager::LoadNextLevel.
void PlayManager::Next() {
  if (auto* log = GetWorld().Get<Analytics>()) log->NextGame(CurrentLevel());
}

// Each colour lasts for count levels, then the next one follows. With 4 colours, levels 0 to 3
// give 0, levels 4 to 7 give 1, and level 16 is back at 0.
int PlayManager::FogColorIndex(int currentLevel, int count) {
  // Tells the caller that there is no colour, and keeps the division below away from zero.
  if (count <= 0) return -1;
  const double step = std::floor(static_cast<double>(currentLevel) / count);
  int index = static_cast<int>(std::fmod(step, count));
  // fmod keeps the sign of its first operand: level -1 with 4 colours gives step -1, which becomes
  // index 3.
  return index < 0 ? index + count : index;
}

void PlayManager::FogColor() {
  const int index = FogColorIndex(CurrentLevel(), static_cast<int>(_fogColors.size()));
  if (index < 0) {
    mb::Log::Error("[PlayManager] No fog colours are set; the level keeps its own look");
    return;
  }
  if (auto* look = GetWorld().Get<mb::RenderSettings>()) look->fogColor = _fogColors[static_cast<size_t>(index)];
  // The sky shares the fog's index, so its list should be at least as long. The fog is already set
  // by now and stays changed when the sky has no match.
  if (static_cast<size_t>(index) >= _skyColors.size()) {
    mb::Log::Error("[PlayManager] Fewer sky colours than fog colours; the sky keeps its colour");
    return;
  }
  if (auto* camera = mb::Camera::Main(GetWorld())) camera->backgroundColor = _skyColors[static_cast<size_t>(index)];
}

}  // namespace mallowby
