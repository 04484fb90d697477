// The desktop's notification service through libnotify, loaded when first needed, so the game starts
// and runs where the library or a notification daemon is missing (Show then answers false).
#pragma once

#include <string>
#include <vector>

#include "game/platform/DesktopNotifier.h"

namespace mbapp {

class LibnotifyNotifier final : public mallowby::DesktopNotifier {
 public:
  explicit LibnotifyNotifier(std::string appName) : _appName(std::move(appName)) {}
  ~LibnotifyNotifier();
  LibnotifyNotifier(const LibnotifyNotifier&) = delete;
  LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

  bool Show(const std::string& title, const std::string& body) override;
  void CloseAll() override;

 private:
  bool Load();

  struct Api;
  std::string _appName;
  Api* _api = nullptr;
  bool _tried = false;
  std::vector<void*> _shown;
};

}  // namespace mbapp
