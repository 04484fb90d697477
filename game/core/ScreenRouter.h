// The screens as the level progression refreshes them after rewriting every record. Implemented by
// the screen router, which provides it to its world while it lives.
#pragma once

namespace mallowby {

class ScreenRouter {
 public:
  virtual void ShowHomeUI() = 0;

 protected:
  ~ScreenRouter() = default;
};

}  // namespace mallowby
