// The social network's SDK as install attribution uses it: an initialisation that completes later,
// app activation reports, and the SDK's own interface covering and uncovering the game. This build
// carries a stand-in that keeps its activation reports in a small log of the data directory (one line
// per report), so a launch's report can be seen. Callbacks are delivered by Poll(), which the owner
// calls once per frame on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mallowby {

class SocialSdk {
 public:
  using InitCallback = std::function<void()>;
  // false while the SDK's interface covers the game, true when the game is shown again.
  using HideCallback = std::function<void(bool isGameShown)>;

  // Polls between Init and its callback: the SDK answers a frame or two later, never at once.
  static constexpr int kInitPolls = 2;

  // `activationLogPath` empty: reports are counted only.
  explicit SocialSdk(std::string activationLogPath);

  bool IsInitialized() const { return _initialized; }
  // Starts the initialisation; `onInit` comes from a later Poll, after which IsInitialized() tells
  // whether it succeeded. A second call while one is under way is ignored.
  void Init(InitCallback onInit, HideCallback onHideGame);
  // One app activation report. Ignored (false) while the SDK is not initialised.
  bool ActivateApp();
  // The SDK's interface opens over the game (true) or closes (false); the hide callback follows at
  // the next Poll. Tests and the runner use this to stand for the SDK's own screens.
  void SetInterfaceCovering(bool covering);
  // Delivers the callbacks that are due.
  void Poll();

  size_t ActivationsReported() const { return _activations; }
  // The reports kept in an activation log (0 when it is missing).
  static size_t CountActivations(const std::string& activationLogPath);
  static constexpr const char* kActivationLogFile = "social-activations.log";

 private:
  struct Pending {
    int pollsLeft;
    std::function<void()> deliver;
  };
  std::string _logPath;
  HideCallback _onHideGame;
  std::vector<Pending> _pending;
  bool _initialized = false;
  bool _initializing = false;
  size_t _activations = 0;
};

// Tests: while set, every initialisation completes without success (the SDK's settings rejected).
void FailSocialSdkInitForTesting(bool fail);

}  // namespace mallowby
