// A face on a soft body: the cell of the world's face sheet (RenderArt, FaceSheet.h) for its
// expression, drawn on a curved patch in the object's local xy plane, looking towards -z, in its own
// colours. Make it a child of the body's model, placed on the model's front, so it follows the
// model's squash, stretch and spin. Without a face sheet nothing is drawn.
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
  static void Describe(TypeBuilder<FaceSprite>& t);  // the scene-file fields

  FaceSprite() : RenderComponent(RenderComponentKind::Face) {}

  // Resting, squashed flat and stretched tall: the sheet's cells in this order.
  FaceExpression expression = FaceExpression::Normal;
  Color color{0.16f, 0.12f, 0.2f, 1};     // the ink (eyes and mouth); its alpha fades the highlights too
  Color cheekColor{1, 0.5f, 0.6f, 0.7f};  // the blush; alpha 0 hides it
};

}  // namespace mb
