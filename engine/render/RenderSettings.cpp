// RenderSettings: scene-file registration and publication as the world's current look.
#include "engine/render/RenderSettings.h"

#include "engine/core/Serialization.h"
#include "engine/core/World.h"

namespace mb {

void RenderSettings::Describe(TypeBuilder<RenderSettings>& t) {
  t.Field("fogEnabled", &RenderSettings::fogEnabled);
  t.Field("fogColor", &RenderSettings::fogColor);
  t.Field("fogStart", &RenderSettings::fogStart);
  t.Field("fogEnd", &RenderSettings::fogEnd);
  t.Field("ambientColor", &RenderSettings::ambientColor);
  t.Field("groundAmbientColor", &RenderSettings::groundAmbientColor);
  t.Field("lightDirection", &RenderSettings::lightDirection);
  t.Field("lightColor", &RenderSettings::lightColor);
  t.Field("rimStrength", &RenderSettings::rimStrength);
}

// Replaces whichever settings were registered before, without remembering them.
void RenderSettings::OnEnable() { GetWorld().Provide<RenderSettings>(this); }

// Withdraws only its own registration. If A and then B were enabled, disabling A finds B in the
// slot and leaves it there, so the level keeps B's look.
void RenderSettings::OnDisable() {
  if (GetWorld().Get<RenderSettings>() == this) GetWorld().Provide<RenderSettings>(nullptr);
}

}  // namespace mb
