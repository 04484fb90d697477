// The boot screen as the remote-settings fetch continues it: a component on the fetch's own object
// that implements this (found with GetComponent<BootScreen>()).
#pragma once

namespace mallowby {

class BootScreen {
 public:
  // Called once the remote settings have arrived: replaces the boot scene by "Manager".
  virtual void StartLoad() = 0;

 protected:
  ~BootScreen() = default;
};

}  // namespace mallowby
