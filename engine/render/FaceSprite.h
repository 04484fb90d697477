// The blob's face: eyes, mouth and cheeks drawn procedurally on a curved patch in the object's local
// xy plane, looking towards -z. Make it a child of the character model, placed on the model's front,
// so it follows the model's squash, stretch and spin.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/RenderComponent.h"

namespace mb {

enum class FaceExpression : uint8_t { Normal, Squash, Stretch };

template <class E>
struct EnumNames;
template <>
struct EnumNames<FaceExpression> {
  static constexpr const char* names[] = {"Normal", "Squash", "Stretch"};
};

class FaceSprite final : public RenderComponent {
 public:
  FaceSprite() : RenderComponent(RenderComponentKind::Face) {}

  // Normal: round eyes and a smile. Squash: eyes pressed shut, a wide grin. Stretch: tall eyes and a
  // little round mouth.
  FaceExpression expression = FaceExpression::Normal;
  Color color{0.16f, 0.12f, 0.2f, 1};     // eyes and mouth
  Color cheekColor{1, 0.5f, 0.6f, 0.7f};  // alpha 0 hides the cheeks
};

}  // namespace mb
