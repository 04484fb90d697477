// Draws one built-in mesh with the object's world transform. Objects that share a mesh and a texture
// are drawn together in one instanced call, so colour, sheen and lighting may differ freely per object.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponent.h"

namespace mb {

class MeshRenderer final : public RenderComponent {
 public:
  static void Describe(TypeBuilder<MeshRenderer>& t);  // the scene-file fields

  MeshRenderer() : RenderComponent(RenderComponentKind::Mesh) {}

  MeshKind mesh = MeshKind::Box;
  // Alpha below 1 draws the object blended, after every opaque object, farthest first.
  Color color{1, 1, 1, 1};
  // Empty: no texture. Otherwise a built-in ("Checker", "Stripes", "Dots") or textures/<name>.png
  // under the asset root; a missing file logs once and draws untextured.
  std::string texture;
  Vec2 textureScale{1, 1};  // repeats of the texture across each face
  // Lit: wrapped diffuse, hemisphere ambient and fog. Unlit: the colour as is (fog still applies).
  bool lit = true;
  // 0 matte .. 1 glossy jelly: highlight, rim light and the deeper colour of the shaded side.
  float sheen = 0;
};

}  // namespace mb
