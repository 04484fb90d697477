// Scene-file registration of FaceSprite.
#include "engine/render/FaceSprite.h"

#include "engine/core/Serialization.h"

namespace mb {

// Binds each scene-file name to a member pointer; a renamed string no longer matches existing
// scenes.
void FaceSprite::Describe(TypeBuilder<FaceSprite>& t) {
  t.Field("expression", &FaceSprite::expression);
  t.Field("color", &FaceSprite::color);
  t.Field("cheekColor", &FaceSprite::cheekColor);
}

}  // namespace mb
