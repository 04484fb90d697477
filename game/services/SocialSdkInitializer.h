// Install attribution: the social network's SDK is initialised once at start-up and reports each
// app activation. No SDK is linked yet, so this says in the log what it would do.
#pragma once

namespace mallowby {

class SocialSdkInitializer {
 public:
  void Initialize();

 private:
  void OnInitialized();
  bool _initialized = false;
};

}  // namespace mallowby
