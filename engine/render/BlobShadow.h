// A soft dark disc on the ground straight below the object, so that heights read well. The ground is
// the top of the nearest opaque MeshRenderer below the object (outside the object's own hierarchy),
// or `groundHeight` when there is none or probing is off. Put it on the character model: the disc
// then follows the model's size and its squash.
#pragma once

#include "engine/render/RenderComponent.h"

namespace mb {

class BlobShadow final : public RenderComponent {
 public:
  static void Describe(TypeBuilder<BlobShadow>& t);  // the scene-file fields

  BlobShadow() : RenderComponent(RenderComponentKind::Shadow) {}

  float radius = 0.55f;  // in the object's scale: world radius = radius * the larger of its x/z scale
  float opacity = 0.35f;
  bool probeGround = true;
  float groundHeight = 0;  // world y of the ground when nothing is found below
  // The disc fades out and widens as the object rises, gone at this height above the ground.
  float fadeHeight = 8;
};

}  // namespace mb
