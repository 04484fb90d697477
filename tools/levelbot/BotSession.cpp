// The bot-driven game session.
#include "tools/levelbot/BotSession.h"

#include <cstdio>

#include "app/common/AppSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameSession.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"
#include "tools/levelbot/UiClicks.h"

namespace mbbot {

using mallowby::GameState;

namespace {

// The runner's command for the bot's finger (id 0) going down or up at `p`.
std::string TouchCommand(bool down, mb::Vec2 p) {
  char line[64];
  // %g drops trailing zeros, so a press at (540, 960) becomes "touch-begin 0 540 960".
  std::snprintf(line, sizeof line, "touch-%s 0 %g %g", down ? "begin" : "end", p.x, p.y);
  return line;
}

}  // namespace

const char* ResultName(GameState result) {
  switch (result) {
    case GameState::Success:
      return "Success";
    case GameState::GameOver:
      return "GameOver";
    case GameState::Goal:
      return "Goal";
    // Play folds every state that is not an end of the run into Playing, which lands here.
    default:
      return "timeout";
  }
}

std::string Verdict(const RunResult& r) {
  // The flag is tested before the result: a stuck run ends as Playing, or as Goal when it stuck in
  // the goal area, and would otherwise read "timeout" or "Goal".
  if (!r.stuck) return ResultName(r.result);
  char text[48];
  std::snprintf(text, sizeof text, "Stuck at x %.1f", r.stuckX);
  return text;
}

BotSession::BotSession(const std::string& assetDir, const std::string& dataDir, const std::string& remoteConfig) {
  mb::EngineOptions eo;
  eo.assetDirectory = assetDir;
  _engine = std::make_unique<mb::Engine>(std::move(eo));
  mb::World& world = World();
  // As the headless runner sets up its world by default, so that the script replays this session.
  world.App().dataDirectory = dataDir;
  world.App().screenSize = {1080, 1920};
  mb::ApplyBuildSettings(world);
  // A fixed seed gives every session the same random sequence, which a replay of the script
  // depends on.
  world.GetRandom().Seed(1);
  mallowby::GameOptions options;
  options.remoteConfigOverride = remoteConfig;
  _session = std::make_unique<mallowby::GameSession>(world, options);
  world.Scenes().SetBlockingLoads(true);
  // This only starts the load; the frames stepped by BootToMenu carry the game on to the home
  // screen.
  world.Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single);
  _bot = std::make_unique<LevelBot>(world);
  // The bot feeds its touches to the input itself, so this callback is how they reach the script.
  _bot->onTouch = [this](bool down, mb::Vec2 p) { Record(TouchCommand(down, p)); };
}

BotSession::~BotSession() {
  // The bot goes before the engine whose world it was built on. _session is destroyed after this
  // body, so it is still there while the engine's objects go.
  _bot.reset();
  _engine.reset();
}

GameState BotSession::State() const {
  auto* pm = mallowby::PlayManager::Instance();
  // Until a PlayManager exists and has published a state this reads as Loading, so the waiting
  // loops need no null check of their own.
  return pm && pm->HasPublished() ? pm->CurrentGameState() : GameState::Loading;
}

void BotSession::Step(bool think) {
  mb::World& world = World();
  world.GetInput().BeginFrame();
  // Input goes in between BeginFrame and the world's step, an order Touch and Click keep too.
  // Record relies on it: frameCount + 1 names the right frame only before the step.
  if (think) _bot->Think(world.GetInput());
  world.Step(kStep);
}

bool BotSession::BootToMenu() {
  for (int i = 0; i < 600 && State() != GameState::Menu; ++i) Step(false);
  // Two more frames run after the menu first shows, and the state is read again, so a menu that
  // was left at once does not count.
  for (int i = 0; i < 2; ++i) Step(false);
  return State() == GameState::Menu && mallowby::StageManager::Instance();
}

bool BotSession::PickLevel(int level) {
  auto* lm = mallowby::LevelManager::Instance();
  if (!lm || level < 0 || level >= static_cast<int>(lm->SceneNames().size())) return false;
  // A level that is already current counts as picked without stepping a frame; Reload is the way
  // to a fresh copy of it.
  return lm->CurrentLevel() == level || Reload(level);
}

bool BotSession::Reload(int level) {
  auto* lm = mallowby::LevelManager::Instance();
  // The index is checked before the state is touched, so a refused level leaves the current one as
  // it was.
  if (!lm || level < 0 || level >= static_cast<int>(lm->SceneNames().size())) return false;
  // As the result screens do: the loading state first, so the load's completion brings the home screen.
  if (auto* pm = mallowby::PlayManager::Instance()) pm->Loading();
  // When the current level is loaded again its number does not change, so WaitForLevel can tell
  // the new home screen from the old one only because the state has left Menu first.
  lm->LoadLevel(level);
  return WaitForLevel(level);
}

void BotSession::WaitForClearTouchPoint() {
  // Gives up silently after 1200 frames: the point may still be covered when this returns.
  for (int i = 0; i < 1200 && _engine->Ui().Raycast(LevelBot::kTouchPoint); ++i) Step(false);
}

bool BotSession::WaitForLevel(int level) {
  auto* lm = mallowby::LevelManager::Instance();
  auto ready = [&] {
    // Looked up afresh on each call, because the stage and its player may appear only while the
    // frames are stepped.
    auto* stage = mallowby::StageManager::Instance();
    return State() == GameState::Menu && lm && lm->CurrentLevel() == level && stage && stage->GetPlayerController();
  };
  // At most 600 frames, 10 s of game time. Three more follow, and the final check covers them too.
  for (int i = 0; i < 600 && !ready(); ++i) Step(false);
  for (int i = 0; i < 3; ++i) Step(false);
  return ready();
}

void BotSession::Record(const std::string& command) {
  const uint64_t frame = World().GetTime().frameCount + 1;  // the frame this input is fed to
  // Commands for the same frame share one "at" line: two at frame 42 give "at 42" and then both
  // commands. The empty test makes the first command open a line whatever _scriptFrame holds.
  if (frame != _scriptFrame || _script.empty()) _script += "at " + std::to_string(frame) + "\n";
  _scriptFrame = frame;
  _script += command + "\n";
}

void BotSession::Touch(bool down, mb::Vec2 point) {
  mb::World& world = World();
  world.GetInput().BeginFrame();
  if (down)
    world.GetInput().TouchBegin(0, point);
  else
    world.GetInput().TouchEnd(0, point);
  // This touch does not pass through the bot, so onTouch does not see it and it is recorded here.
  Record(TouchCommand(down, point));
  world.Step(kStep);
}

bool BotSession::Click(const std::string& path, std::string& error) {
  mb::World& world = World();
  // The point is found again for the release, as the runner's click does.
  for (const bool down : {true, false}) {
    mb::GameObject* g = world.FindByPath(path);
    mb::Vec2 p;
    if (!g || !_engine->Ui().ScreenPointOf(*g, p)) {
      error = "\"" + path + "\" is not on a shown screen";
      return false;
    }
    world.GetInput().BeginFrame();
    if (down)
      world.GetInput().MouseDown(p);
    else
      world.GetInput().MouseUp(p);
    // Only the press is written, since the runner's click command performs the release as well.
    if (down) Record("click " + path);
    world.Step(kStep);
  }
  return true;
}

bool BotSession::Next(std::string& error) {
  auto* lm = mallowby::LevelManager::Instance();
  if (!lm || State() != GameState::Success) {
    error = std::string("Next needs a success, the state is ") + mallowby::GameStateName(State());
    return false;
  }
  if (!World().FindByPath(kNextButton)) {
    error = std::string("the success popup has no Next button (") + kNextButton + ")";
    return false;
  }
  if (!WaitUntilClickable(*_engine, kNextButton, static_cast<int>(5 / kStep), [this] { Step(false); })) {
    error = std::string(kNextButton) + " did not become clickable within 5 s";
    return false;
  }
  const int count = static_cast<int>(lm->SceneNames().size());
  // Worked out before the click, which sets the level change going. The last level wraps to the
  // first: with 12 scenes, level 11 gives (11 + 1) % 12 = 0.
  const int next = count > 0 ? (lm->CurrentLevel() + 1) % count : 0;
  if (!Click(kNextButton, error)) return false;
  // Click has already stepped the release frame, so a button that worked has left the state at
  // Loading by now.
  if (State() != GameState::Loading) {
    error = std::string("clicking ") + kNextButton + " left the state at " + mallowby::GameStateName(State());
    return false;
  }
  if (!WaitForLevel(next)) {
    error = "level " + std::to_string(next) + " did not reach its home screen after Next";
    return false;
  }
  // Every few levels the lucky wheel opens over the next home screen: a player who goes on closes it.
  if (RouletteShown()) {
    if (!WaitUntilClickable(*_engine, kRouletteBackButton, static_cast<int>(5 / kStep), [this] { Step(false); })) {
      error = std::string(kRouletteBackButton) + " did not become clickable within 5 s";
      return false;
    }
    if (!Click(kRouletteBackButton, error)) return false;
    // The screen gets up to 120 frames, 2 s, to go away.
    for (int i = 0; i < 120 && RouletteShown(); ++i) Step(false);
    if (RouletteShown()) {
      error = std::string("the lucky wheel stayed up after ") + kRouletteBackButton;
      return false;
    }
  }
  return true;
}

bool BotSession::RouletteShown() {
  mb::GameObject* screen = World().FindByPath(kRouletteScreen);
  auto* canvas = screen ? screen->GetComponent<mb::Canvas>() : nullptr;
  // The screen object can exist while its canvas is disabled, so finding it is not enough; a
  // missing object or canvas counts as not shown.
  return canvas && canvas->Enabled();
}

void BotSession::Shot(const char* name) {
  if (_shotDir.empty()) return;
  const std::string path = _shotDir + "/" + name + ".png";
  // Half the session's 1080 x 1920 screen each way, so the proportions stay. A failed shot only
  // prints a message and the run goes on.
  if (!mb::RenderOffscreenPng(World(), 540, 960, path))
    std::fprintf(stderr, "levelbot: no screenshot %s\n", path.c_str());
}

// Expects a level on its home screen. It taps to start, steps until the run ends, sticks or runs
// out of frames, lifts a finger still down, and then reads the result from the managers, which
// still hold the finished run.
RunResult BotSession::Play(float maxSeconds, bool play) {
  RunResult r;
  auto* lm = mallowby::LevelManager::Instance();
  r.level = lm ? lm->CurrentLevel() : 0;
  _bot->Reset();
  _bot->drive = play;
  Shot("home");
  mb::World& world = World();
  WaitForClearTouchPoint();
  Touch(true, LevelBot::kTouchPoint);
  Touch(false, LevelBot::kTouchPoint);
  // The 0.5 rounds to the nearest frame: 60 / kStep comes out just under 3600 in float, and the
  // cast alone would cut it to 3599.
  const int maxFrames = static_cast<int>(maxSeconds / kStep + 0.5f);
  auto playerX = [] {
    auto* stage = mallowby::StageManager::Instance();
    auto* pc = stage ? stage->GetPlayerController() : nullptr;
    return pc ? pc->GetTransform().Position().x : 0.0f;
  };
  float markX = playerX();  // the stuck watch: where the blob last got kStuckDistance further
  double markTime = world.GetTime().time;
  int frames = 1;
  int jumpShot = -1, spinShot = -1, goalShot = -1;  // frames at which to take them, once
  int jumpsSeen = 0, spinsSeen = 0;
  for (; frames < maxFrames; ++frames) {
    const GameState s = State();
    if (s == GameState::Success || s == GameState::GameOver) break;
    if (s == GameState::Goal && _stopAtGoal) break;
    // The first 120 frames, 2 s, are a grace period in which the game may still be leaving the
    // home screen.
    if (s != GameState::Playing && s != GameState::Goal && frames > 120) break;  // the tap did not start a run
    // The bot decides only while the state is Playing; the goal area is stepped through without
    // it.
    Step(s == GameState::Playing);
    const float x = playerX();
    if (s != GameState::Playing && s != GameState::Goal) {
      // Outside play and the goal area the watch restarts every frame, so waiting for the start
      // never counts as being stuck.
      markX = x;
      markTime = world.GetTime().time;
    } else if (x >= markX + kStuckDistance) {
      // The mark moves only on a full kStuckDistance: from 10 it takes x 10.5 to restart the
      // clock, so creeping, or bouncing back and forth, still runs into kStuckSeconds.
      markX = x;
      markTime = world.GetTime().time;
    } else if (world.GetTime().time - markTime >= kStuckSeconds) {
      r.stuck = true;
      r.stuckX = x;
      break;
    }
    if (_shotDir.empty()) continue;
    // The shot is set a fixed number of frames after the event, and the -1 test keeps it to the
    // first one: a jump seen at frame 100 is taken at 122, if the run lasts that long.
    if (_bot->Jumps() > jumpsSeen && jumpShot == -1) jumpShot = frames + 22;
    if (_bot->Spins() > spinsSeen && spinShot == -1) spinShot = frames + 30;
    if (State() == GameState::Goal && goalShot == -1) goalShot = frames + 90;
    jumpsSeen = _bot->Jumps();
    spinsSeen = _bot->Spins();
    if (frames == jumpShot) Shot("jump");
    if (frames == spinShot) Shot("spin");
    if (frames == goalShot) Shot("goal");
  }
  if (_bot->FingerDown()) {  // lifted in a frame of its own, as a player's finger and a replay lift it
    world.GetInput().BeginFrame();
    _bot->Release(world.GetInput());
    world.Step(kStep);
  }
  r.seconds = static_cast<float>(frames) * kStep;
  // Read after the finger's lifting frame, so a run that ends in that very frame is reported as
  // ended.
  const GameState end = State();
  r.result = end == GameState::Success || end == GameState::GameOver || end == GameState::Goal ? end : GameState::Playing;
  // Without a manager the fields keep RunResult's defaults.
  if (auto* pm = mallowby::PlayManager::Instance()) {
    r.distance = pm->CurrentDistance.Value();
    r.stars = pm->CurrentStar.Value();
  }
  if (auto* coins = mallowby::CoinManager::Instance()) {
    r.coins = coins->earnedCoin;
    r.multiplier = coins->bonusRate;
  }
  r.jumps = _bot->Jumps();
  r.spins = _bot->Spins();
  return r;
}

}  // namespace mbbot
