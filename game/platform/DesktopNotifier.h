// The desktop's notification service, as the reminder scheduler shows a due reminder through it. The
// native build provides one to its world (World::Get<DesktopNotifier>()) when the desktop has a
// notification service; headless runs and tests have none and the reminder is only logged.
#pragma once

#include <string>

namespace mallowby {

class DesktopNotifier {
 public:
  // False when the service cannot be reached now.
  virtual bool Show(const std::string& title, const std::string& body) = 0;
  // Withdraws what this process has shown.
  virtual void CloseAll() = 0;

 protected:
  ~DesktopNotifier() = default;
};

}  // namespace mallowby
