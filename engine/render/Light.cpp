// Light: scene-file registration.
#include "engine/render/Light.h"

#include "engine/core/Serialization.h"

namespace mb {

// Registers colours only; direction is no field here because it follows the object's forward axis.
void Light::Describe(TypeBuilder<Light>& t) {
  t.Field("color", &Light::color);
  t.Field("ambientColor", &Light::ambientColor);
  t.Field("groundAmbientColor", &Light::groundAmbientColor);
}

}  // namespace mb
