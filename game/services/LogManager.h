// The analytics reports of the game. Each report becomes one event of the analytics client (a line
// of the queue file "analytics-queue.jsonl" in the data directory, posted to the build settings'
// "analyticsCollectorUrl" when one is set) and one log line "[Analytics] <call> <arguments>".
//
// The standard events carry "level_index" (level events) or "rewarded", "network" and
// "placement_id" (advertisement events, the id left out when empty) first, then their own
// parameters; custom events carry theirs in a fixed order. Event names and keys are the dashboards':
// "Star" and "CurrentLevel" are capitalised, and a size upgrade is counted as "remove_ad".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/base/Singleton.h"
#include "game/core/Analytics.h"
#include "game/platform/AnalyticsClient.h"

namespace mallowby {

class LogManager final : public Singleton<LogManager, Analytics> {
 public:
  static constexpr const char* kQueueFile = "analytics-queue.jsonl";
  // How the advertising network is named in the advertisement events.
  static constexpr const char* kAdNetwork = "test";

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  void GameStart() override;
  void TutorialStart() override;
  void TutorialComplete() override;
  void LevelStart(int level) override;
  void LevelFail(int level, float progress) override;
  void LevelComplete(int level, int bonusRate, int stars) override;
  void ContinueGame(int level) override;
  void RetryGame(int level) override;
  void NextGame(int level) override;
  void TwiceCoin(int level) override;
  void SizeUp(int size, int cost) override;
  void SetPropertySize(int size) override;
  void EarnCoin() override;
  void GotCoin(int currency) override;
  void PlayGacha(int currency) override;
  void SelectCharacter(const std::string& id) override;
  void SetPropertyCharacter(const std::string& id) override;
  void ShowRoulette() override;
  void SpinRoulette(int counter) override;
  void AdOffer(bool rewarded, const std::string& placementId) override;
  void AdStart(bool rewarded, const std::string& placementId) override;
  void AdComplete(bool rewarded, const std::string& placementId) override;
  void ABTest(const std::string& variantName) override;

  // The session's client; null before Awake and after the session ended.
  AnalyticsClient* Client() { return _client.get(); }
  // Tests: adjusts the options of every client made afterwards (collector, back-off); empty resets.
  static void SetClientOptionsForTesting(std::function<void(AnalyticsClientOptions&)> adjust);

 private:
  void Send(const char* name, const AnalyticsParams& params, std::string_view logLine);
  void SendAd(const char* name, bool rewarded, const std::string& placementId);
  // The kept parameter list, emptied, and the kept call text, set to `call`: a level event built in
  // them allocates nothing.
  AnalyticsParams& Params();
  std::string& Call(std::string_view call);

  std::unique_ptr<AnalyticsClient> _client;
  AnalyticsParams _params;
  std::string _call;  // "<event> <arguments>"
  std::string _line;  // "[Analytics] " and the call
};

}  // namespace mallowby
