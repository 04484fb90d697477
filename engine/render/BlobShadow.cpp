// Scene-file registration of BlobShadow.
#include "engine/render/BlobShadow.h"

#include "engine/core/Serialization.h"

namespace mb {

// Pairs each public setting of BlobShadow with the name the TypeBuilder knows it by, so a new
// setting needs its own line.
void BlobShadow::Describe(TypeBuilder<BlobShadow>& t) {
  t.Field("radius", &BlobShadow::radius);
  t.Field("opacity", &BlobShadow::opacity);
  t.Field("probeGround", &BlobShadow::probeGround);
  t.Field("groundHeight", &BlobShadow::groundHeight);
  t.Field("fadeHeight", &BlobShadow::fadeHeight);
}

}  // namespace mb
