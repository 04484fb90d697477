// The bot-driven game session.
#include "tools/levelbot/BotSession.h"

#include <cstdio>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "game/core/GameSession.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"

namespace mbbot {

using mallowby::GameState;

// Play reports a run that reached neither end as Playing, which falls to the default here.
const char* ResultName(GameState result) {
  switch (result) {
    case GameState::Success: return "Success";
    case GameState::GameOver: return "GameOver";
    default: return "timeout";
  }
}

// Only requests the "Boot" scene; the frames that carry the game to its home screen are stepped by
// BootToMenu. Data directory and screen size are set before the session is created and the scene
// requested.
BotSession::BotSession(const std::string& assetDir, const std::string& dataDir) {
  mb::EngineOptions eo;
  eo.assetDirectory = assetDir;
  _engine = std::make_unique<mb::Engine>(std::move(eo));
  mb::World& world = World();
  world.App().dataDirectory = dataDir;
  world.App().screenSize = {1080, 1920};
  _session = std::make_unique<mallowby::GameSession>(world);
  world.Scenes().SetBlockingLoads(true);
  world.Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single);
  _bot = std::make_unique<LevelBot>(world);
}

// The bot goes first because it works on the engine's world. Resetting the engine here leaves the
// session alive until the members are destroyed.
BotSession::~BotSession() {
  _bot.reset();
  _engine.reset();
}

// Loading also stands for a PlayManager that does not exist yet or has not published a state, so
// callers can poll from the first frame.
GameState BotSession::State() const {
  auto* pm = mallowby::PlayManager::Instance();
  return pm && pm->HasPublished() ? pm->CurrentGameState() : GameState::Loading;
}

void BotSession::Step(bool think) {
  mb::World& world = World();
  // The input frame is opened before the bot thinks, so its touch belongs to the frame that
  // world.Step then runs.
  world.GetInput().BeginFrame();
  if (think) _bot->Think(world.GetInput());
  world.Step(kStep);
}

bool BotSession::BootToMenu() {
  for (int i = 0; i < 600 && State() != GameState::Menu; ++i) Step(false);
  for (int i = 0; i < 2; ++i) Step(false);
  // Tested again after the two extra frames, since the loop also ends when its 600 frames run out.
  return State() == GameState::Menu && mallowby::StageManager::Instance();
}

bool BotSession::PickLevel(int level) {
  auto* lm = mallowby::LevelManager::Instance();
  if (!lm || level < 0 || level >= static_cast<int>(lm->SceneNames().size())) return false;
  // A level that is already current counts as picked without being loaded again.
  return lm->CurrentLevel() == level || Reload(level);
}

bool BotSession::Reload(int level) {
  auto* lm = mallowby::LevelManager::Instance();
  if (!lm || level < 0 || level >= static_cast<int>(lm->SceneNames().size())) return false;
  // As the result screens do: the loading state first, so the load's completion brings the home screen.
  if (auto* pm = mallowby::PlayManager::Instance()) pm->Loading();
  lm->LoadLevel(level);
  // The stage is looked up on each call, so no pointer from before the load is kept. The level
  // number and the player are checked too, because the Menu state alone does not tell which level
  // is up.
  auto ready = [&] {
    auto* stage = mallowby::StageManager::Instance();
    return State() == GameState::Menu && lm->CurrentLevel() == level && stage && stage->GetPlayerController();
  };
  for (int i = 0; i < 600 && !ready(); ++i) Step(false);
  for (int i = 0; i < 3; ++i) Step(false);
  return ready();
}

// Does nothing without a directory; a failed picture is only noted on stderr and the run goes on.
void BotSession::Shot(const char* name) {
  if (_shotDir.empty()) return;
  const std::string path = _shotDir + "/" + name + ".png";
  if (!mb::RenderOffscreenPng(World(), 540, 960, path)) std::fprintf(stderr, "levelbot: no screenshot %s\n", path.c_str());
}

RunResult BotSession::Play(float maxSeconds, bool play) {
  RunResult r;
  auto* lm = mallowby::LevelManager::Instance();
  r.level = lm ? lm->CurrentLevel() : 0;
  _bot->Reset();
  // With `drive` off the bot's Press does nothing, which is why the starting tap below goes to the
  // input directly.
  _bot->drive = play;
  Shot("home");
  mb::World& world = World();
  world.GetInput().BeginFrame();
  world.GetInput().TouchBegin(0, LevelBot::kTouchPoint);
  world.Step(kStep);
  world.GetInput().BeginFrame();
  // The release gets a frame of its own, so the game sees the finger down for one step and up in
  // the next.
  world.GetInput().TouchEnd(0, LevelBot::kTouchPoint);
  world.Step(kStep);
  // Rounded to the nearest frame, as 1/60 is not exact in float; the default 60 s gives 3600.
  const int maxFrames = static_cast<int>(maxSeconds / kStep + 0.5f);
  int frames = 1;
  int jumpShot = -1, spinShot = -1, goalShot = -1;  // frames at which to take them, once
  int jumpsSeen = 0, spinsSeen = 0;
  for (; frames < maxFrames; ++frames) {
    const GameState s = State();
    if (s == GameState::Success || s == GameState::GameOver) break;
    // The bot thinks only while the state is Playing; in other states, such as Goal, the world
    // runs on without it.
    Step(s == GameState::Playing);
    if (_shotDir.empty()) continue;
    if (_bot->Jumps() > jumpsSeen && jumpShot == -1) jumpShot = frames + 22;
    if (_bot->Spins() > spinsSeen && spinShot == -1) spinShot = frames + 30;
    // Goal first seen at frame 1000 sets the picture for frame 1090, 1.5 s later. A run that ends
    // before then yields no goal picture.
    if (State() == GameState::Goal && goalShot == -1) goalShot = frames + 90;
    jumpsSeen = _bot->Jumps();
    spinsSeen = _bot->Spins();
    if (frames == jumpShot) Shot("jump");
    if (frames == spinShot) Shot("spin");
    if (frames == goalShot) Shot("goal");
  }
  world.GetInput().BeginFrame();
  // The run can end with the bot's finger still down. Reset merely forgets the press, so the touch
  // has to be ended here.
  _bot->Release(world.GetInput());
  r.seconds = static_cast<float>(frames) * kStep;
  const GameState end = State();
  // Any other state, even Goal when the frames ran out, is reported as Playing.
  r.result = end == GameState::Success || end == GameState::GameOver ? end : GameState::Playing;
  // Where a manager is missing, the defaults of RunResult stay: distance 0, multiplier 1.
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
