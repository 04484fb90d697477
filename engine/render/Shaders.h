// GLSL ES 3.00 sources of the renderer's programs, without their #version line. Vertex inputs match
// the instance layouts of DrawList.h.
#pragma once

namespace mb::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kFaceVertex;
extern const char* const kFaceFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

}  // namespace mb::shaders
