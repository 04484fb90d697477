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
  // Set by code for a body that turns fast (not a scene field): a glint fixed to the mesh, 0 none ..
  // 1 full, times the sheen, so it goes round with the body where the light's highlight stays put.
  // glintTrail is the comet tail behind it, in radians about the mesh's up axis: positive for a
  // turn towards larger angles about the up axis, negative for the other way, 0 a plain spot.
  float glint = 0;
  float glintTrail = 0;
};

}  // namespace mb
