// Scene-file registration of MeshRenderer.
#include "engine/render/MeshRenderer.h"

#include "engine/core/Serialization.h"

namespace mb {

// Only members listed here are registered, so a new setting that scenes should carry needs its own
// line with its scene-file name.
void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("color", &MeshRenderer::color);
  t.Field("texture", &MeshRenderer::texture);
  t.Field("textureScale", &MeshRenderer::textureScale);
  t.Field("lit", &MeshRenderer::lit);
  t.Field("sheen", &MeshRenderer::sheen);
}

}  // namespace mb
