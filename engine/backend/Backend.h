// The interface every backend (headless, SDL, web) offers the entry points. A frame is:
//   backend.BeginFrame(world);   // input edges cleared, events fed, app hooks delivered (stage 1)
//   world.Step(backend.FrameDelta());
//   backend.EndFrame(world);     // present, pace to the target frame rate
#pragma once

#include <string>

namespace mb {

class World;
struct AppInfo;

class Backend {
 public:
  virtual ~Backend() = default;
  // False once the app should close (the quit hook has been delivered by then).
  virtual bool BeginFrame(World& world) = 0;
  // Real seconds the coming frame advances.
  virtual float FrameDelta() = 0;
  virtual void EndFrame(World& /*world*/) {}
};

// The platform's per-user application directory for company/product (created if missing); empty
// when none can be found.
std::string PlatformDataDirectory(const std::string& company, const std::string& product);

}  // namespace mb
