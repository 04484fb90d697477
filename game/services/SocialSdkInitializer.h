// Install attribution: the social network's SDK is initialised once per process and reports an app
// activation at every launch. While the SDK's own interface covers the game, game time stands still.
#pragma once

namespace mb {
struct Time;
}

namespace mallowby {

class SocialSdk;

class SocialSdkInitializer {
 public:
  // `time`: the clock of the world the SDK freezes while it covers the game.
  SocialSdkInitializer(SocialSdk& sdk, mb::Time& time) : _sdk(sdk), _time(time) {}

  // Reports the activation at once when the SDK is already initialised; otherwise starts the
  // initialisation, whose end (InitCallback) reports it.
  void Initialize();
  // The SDK's answers, delivered on the main thread.
  void InitCallback();
  void OnHideGame(bool isGameShown);

 private:
  SocialSdk& _sdk;
  mb::Time& _time;
};

}  // namespace mallowby
