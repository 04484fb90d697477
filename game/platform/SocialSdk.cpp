// The social SDK stand-in.
#include "game/platform/SocialSdk.h"

#include <chrono>
#include <fstream>
#include <utility>

#include "engine/core/Log.h"

namespace mallowby {

namespace {
// Read when Init is called, not when its answer is delivered, so changing it in between has no
// effect on an initialisation under way.
bool gFailInit = false;
}  // namespace

void FailSocialSdkInitForTesting(bool fail) { gFailInit = fail; }

SocialSdk::SocialSdk(std::string activationLogPath) : _logPath(std::move(activationLogPath)) {}

// An ignored call drops both of its callbacks. After a failed initialisation neither flag is set,
// so Init may be called again.
void SocialSdk::Init(InitCallback onInit, HideCallback onHideGame) {
  if (_initialized || _initializing) return;
  _initializing = true;
  _onHideGame = std::move(onHideGame);
  const bool succeeds = !gFailInit;
  _pending.push_back({kInitPolls, [this, succeeds, onInit = std::move(onInit)] {
                        // Both flags are settled before the callback, so onInit can ask
                        // IsInitialized() or retry Init.
                        _initializing = false;
                        _initialized = succeeds;
                        if (onInit) onInit();
                      }});
}

bool SocialSdk::ActivateApp() {
  if (!_initialized) return false;
  // Counted before the log is written: a report that cannot be recorded still counts and returns
  // true.
  ++_activations;
  if (_logPath.empty()) return true;
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::ofstream out(_logPath, std::ios::app);
  out << "activate " << seconds << '\n';
  // A lost report costs the campaign one launch, nothing of the game's.
  if (!out) mb::Log::Warning("[Attribution] Unable to record the app activation in " + _logPath);
  return true;
}

void SocialSdk::SetInterfaceCovering(bool covering) {
  _pending.push_back({1, [this, covering] {
                        if (_onHideGame) _onHideGame(!covering);
                      }});
}

void SocialSdk::Poll() {
  if (_pending.empty()) return;
  // Deliveries may queue more; take the due ones out first.
  std::vector<std::function<void()>> due;
  for (auto it = _pending.begin(); it != _pending.end();) {
    // With kInitPolls at 2, the first Poll leaves 1 and the second reaches 0 and delivers.
    if (--it->pollsLeft <= 0) {
      due.push_back(std::move(it->deliver));
      it = _pending.erase(it);
    } else {
      ++it;
    }
  }
  // Runs after the loop, because a callback that adds to _pending could invalidate the iterator.
  for (auto& d : due) d();
}

size_t SocialSdk::CountActivations(const std::string& activationLogPath) {
  std::ifstream in(activationLogPath);
  size_t count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("activate ", 0) == 0) ++count;
  return count;
}

}  // namespace mallowby
