// Analytics reports: events of the analytics client, and a log line each.
#include "game/services/LogManager.h"

#include <charconv>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/base/FloatText.h"
#include "game/core/LevelManager.h"

namespace mallowby {

namespace {
std::function<void(AnalyticsClientOptions&)>& TestAdjust() {
  static std::function<void(AnalyticsClientOptions&)> adjust;
  return adjust;
}
int CurrentLevel() {
  const LevelManager* levels = LevelManager::Instance();
  return levels ? levels->CurrentLevel() : 0;
}
constexpr std::string_view kLinePrefix = "[Analytics] ";
constexpr size_t kLineRoom = 160;  // longer than any level event's line
constexpr size_t kParamsRoom = 8;
void AppendInt(std::string& out, int v) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, static_cast<size_t>(r.ptr - digits));
}
}  // namespace

void LogManager::SetClientOptionsForTesting(std::function<void(AnalyticsClientOptions&)> adjust) {
  TestAdjust() = std::move(adjust);
}

void LogManager::Awake() {
  Singleton::Awake();
  if (Instance() != this) return;
  namespace fs = std::filesystem;
  const mb::AppInfo& app = GetWorld().App();
  AnalyticsClientOptions options;
  if (!app.dataDirectory.empty()) options.queueFile = (fs::path(app.dataDirectory) / kQueueFile).string();
  if (!app.assetDirectory.empty()) {
    mb::Settings settings;
    std::string error;
    // A missing build file is already reported by the game's setup.
    if (settings.LoadFile((fs::path(app.assetDirectory) / "settings" / "build.json").string(), error))
      options.collectorUrl = settings.GetString("analyticsCollectorUrl", "");
  }
  if (TestAdjust()) TestAdjust()(options);
  _client = std::make_unique<AnalyticsClient>(std::move(options));
  _params.reserve(kParamsRoom);
  _call.reserve(kLineRoom);
  _line.reserve(kLinePrefix.size() + kLineRoom);
}

// What is queued reaches the disk before the app may be killed in the background.
void LogManager::OnApplicationPause(bool paused) {
  if (paused && _client) _client->Flush();
}
void LogManager::OnApplicationQuit() {
  if (_client) _client->Shutdown();
}
void LogManager::OnDestroy() {
  _client.reset();
  Singleton::OnDestroy();
}

void LogManager::Send(const char* name, const AnalyticsParams& params, std::string_view logLine) {
  _line.assign(kLinePrefix);
  _line.append(logLine);
  mb::Log::Info(_line);
  if (_client) _client->Send(name, params);
}

AnalyticsParams& LogManager::Params() {
  _params.clear();
  return _params;
}

std::string& LogManager::Call(std::string_view call) {
  _call.assign(call);
  return _call;
}

void LogManager::SendAd(const char* name, bool rewarded, const std::string& placementId) {
  AnalyticsParams params{{"rewarded", rewarded}, {"network", std::string(kAdNetwork)}};
  std::string line = std::string(name) + " rewarded=" + (rewarded ? "true" : "false") + " network=" + kAdNetwork;
  if (!placementId.empty()) {
    params.emplace_back("placement_id", placementId);
    line += " placement_id=" + placementId;
  }
  Send(name, std::move(params), line);
}

void LogManager::GameStart() { Send("game_start", {}, "game_start"); }
void LogManager::TutorialStart() { Send("tutorial_start", {}, "tutorial_start"); }
void LogManager::TutorialComplete() { Send("tutorial_complete", {}, "tutorial_complete"); }
void LogManager::LevelStart(int level) {
  AnalyticsParams& params = Params();
  params.emplace_back("level_index", level);
  std::string& call = Call("level_start level=");
  AppendInt(call, level);
  Send("level_start", params, call);
}
void LogManager::LevelFail(int level, float progress) {
  AnalyticsParams& params = Params();
  params.emplace_back("level_index", level);
  params.emplace_back("progress_rate", progress);
  std::string& call = Call("level_fail level=");
  AppendInt(call, level);
  call.append(" progress=");
  call.append(FormatStoredFloat(progress));  // a short text: no allocation of its own
  Send("level_fail", params, call);
}
void LogManager::LevelComplete(int level, int bonusRate, int stars) {
  AnalyticsParams& params = Params();
  params.emplace_back("level_index", level);
  params.emplace_back("bonus_rate", bonusRate);
  params.emplace_back("Star", stars);
  std::string& call = Call("level_complete level=");
  AppendInt(call, level);
  call.append(" bonus=");
  AppendInt(call, bonusRate);
  call.append(" stars=");
  AppendInt(call, stars);
  Send("level_complete", params, call);
}
void LogManager::ContinueGame(int level) {
  Send("level_continue", {{"CurrentLevel", level}}, "level_continue level=" + std::to_string(level));
}
// The level that is current when the popup retries; the argument is not sent.
void LogManager::RetryGame(int level) {
  Send("level_retry", {{"CurrentLevel", CurrentLevel()}}, "level_retry level=" + std::to_string(level));
}
// Called once the next level is current: `level` is the new one.
void LogManager::NextGame(int level) {
  Send("next", {{"CurrentLevel", level}}, "level_next level=" + std::to_string(level));
}
// The level rides as "CurrentLevel"; the argument itself is not sent.
void LogManager::TwiceCoin(int /*level*/) {
  const int current = CurrentLevel();
  Send("get_twice", {{"CurrentLevel", current}}, "get_twice CurrentLevel=" + std::to_string(current));
}
// Reported under the event name "remove_ad", as the dashboards already count it.
void LogManager::SizeUp(int size, int cost) {
  Send("remove_ad", {{"player_size", size}, {"cost", cost}},
       "remove_ad player_size=" + std::to_string(size) + " cost=" + std::to_string(cost));
}
// A user property, not an event: nothing is reported.
void LogManager::SetPropertySize(int /*size*/) {}
void LogManager::EarnCoin() { Send("earn_coin", {}, "earn_coin"); }
void LogManager::GotCoin(int /*currency*/) { Send("got_coin", {}, "got_coin"); }
void LogManager::PlayGacha(int /*currency*/) { Send("play_gacha", {}, "play_gacha"); }
void LogManager::SelectCharacter(const std::string& /*id*/) { Send("select_character", {}, "select_character"); }
// A user property, not an event: nothing is reported.
void LogManager::SetPropertyCharacter(const std::string& /*id*/) {}
void LogManager::ShowRoulette() { Send("show_roulette", {}, "show_roulette"); }
void LogManager::SpinRoulette(int counter) {
  Send("spin_roulette", {{"roulette_counter", counter}}, "spin_roulette roulette_counter=" + std::to_string(counter));
}
void LogManager::AdOffer(bool rewarded, const std::string& placementId) { SendAd("ad_offer", rewarded, placementId); }
void LogManager::AdStart(bool rewarded, const std::string& placementId) { SendAd("ad_start", rewarded, placementId); }
void LogManager::AdComplete(bool rewarded, const std::string& placementId) {
  SendAd("ad_complete", rewarded, placementId);
}
void LogManager::ABTest(const std::string& variantName) {
  Send("ab_test", {{"test_variant_name", variantName}}, "ab_test variant=" + variantName);
}

}  // namespace mallowby
