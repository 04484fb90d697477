// The renderer's shaders. Colours are treated as display values (no gamma conversion): the palette is
// chosen on screen, and pastel tones survive the lighting better that way.
#include "engine/render/Shaders.h"

namespace mb::shaders {

// Linear fog along the view direction, shared by every fragment shader.
#define MB_FOG_GLSL                                                         \
  "uniform vec3 uCameraPos;\n"                                              \
  "uniform vec3 uCameraForward;\n"                                          \
  "uniform vec4 uFog;\n" /* start, 1 / (end - start), enabled, unused */    \
  "uniform vec3 uFogColor;\n"                                               \
  "float FogFactor(vec3 worldPos) {\n"                                      \
  "  float d = dot(worldPos - uCameraPos, uCameraForward);\n"               \
  "  return uFog.z * clamp((d - uFog.x) * uFog.y, 0.0, 1.0);\n"             \
  "}\n"

// The per-instance model matrix of instanced draws, in attribute slots 3 to 6.
#define MB_INSTANCE_MODEL_GLSL                 \
  "layout(location = 3) in vec4 iModel0;\n"   \
  "layout(location = 4) in vec4 iModel1;\n"   \
  "layout(location = 5) in vec4 iModel2;\n"   \
  "layout(location = 6) in vec4 iModel3;\n"   \
  "mat4 InstanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }\n"

// Slots 0 to 2 are per vertex, 3 to 9 per instance; the outputs must keep the names and types that
// kMeshFragment reads. The text has no #version line, so one must go in front before compiling, as
// layout and in/out need it. vNormal example: with x scaled by 2, s2.x is 4, so a normal along (1,
// 1, 0) becomes (0.25, 1, 0) and, after m, (0.5, 1, 0), still perpendicular to the stretched
// surface. vRoundNormal keeps (1, 1, 0). The 1e-8 floors prevent division by zero when an axis is
// scaled to nothing. Lengths are left for the fragment shader to normalise.
const char* const kMeshVertex = MB_INSTANCE_MODEL_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
layout(location = 9) in vec4 iGlint;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vObjectNormal;
out vec3 vRoundNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
out vec4 vGlint;
void main() {
  mat4 model = InstanceModel();
  vec4 world = model * vec4(aPosition, 1.0);
  // Without skew the inverse transpose is the matrix divided by its squared column scales.
  mat3 m = mat3(model);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vNormal = m * (aNormal / max(s2, vec3(1e-8)));
  vWorldPos = world.xyz;
  vUv = aUv * iParams.zw;
  vColor = iColor;
  vParams = iParams;
  // The body glint is fixed to the mesh, so it takes the normal before any transform: it turns with
  // the object and ignores its squash.
  vObjectNormal = aNormal;
  // The normal the body would have unsquashed: turned with it, its scale left out.
  vRoundNormal = mat3(m[0] * inversesqrt(max(s2.x, 1e-8)), m[1] * inversesqrt(max(s2.y, 1e-8)),
                      m[2] * inversesqrt(max(s2.z, 1e-8))) * aNormal;
  vGlint = iGlint;
  gl_Position = uViewProj * world;
}
)";

// vParams.y above 0.5 turns lighting on; otherwise only texture, colour and fog apply. uLightDir
// must arrive with unit length, since it is used in dot products as it is. Diffuse is 1 facing the
// light, 1/3 at a right angle and 0 from a dot of -0.5 down. BodyGlint wraps the azimuth
// difference into half a turn either way: atan gives -3, d is -5.2, and adding one turn makes it
// about 1.08, so the spot has no seam. At full glint strength 15% of the light's highlight
// remains. The output colour is not multiplied by alpha, unlike that of the other fragment shaders
// here, so it needs a different blend function.
const char* const kMeshFragment = MB_FOG_GLSL R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
in vec3 vObjectNormal;
in vec3 vRoundNormal;
in vec4 vGlint;  // body glint: strength 0..1, trail in radians (its sign is the turn's), unused
uniform sampler2D uTexture;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform float uRim;
out vec4 fragColor;

// A glint painted on the body rather than reflected: a spot at a fixed place of the mesh (azimuth
// about its up axis and elevation, in radians) with a comet tail over the places it has just turned
// past. A body that turns ten times a second shows a sixth of a turn a frame; the tail says which
// way it goes. Object normals near the poles have no azimuth and carry no glint.
const float kGlintAzimuth = 2.2;
const float kGlintElevation = 0.6;
float BodyGlint(vec3 n, float trail) {
  if (dot(n.xz, n.xz) < 1e-6) return 0.0;
  float elevation = asin(clamp(n.y, -1.0, 1.0));
  float d = atan(n.z, n.x) - kGlintAzimuth;
  d -= 6.2831853 * floor(d / 6.2831853 + 0.5);
  float across = elevation - kGlintElevation;
  float along = d * cos(elevation);
  float spot = 1.0 - smoothstep(0.12, 0.24, length(vec2(along, across)));
  float len = abs(trail);
  if (len < 1e-3) return spot;
  // A positive turn about the up axis carries the body's points towards smaller azimuths, so the
  // places the spot has just left lie at larger ones.
  float behind = d * sign(trail);
  float t = behind / len;
  float width = mix(0.16, 0.05, clamp(t, 0.0, 1.0));
  float tail = step(0.0, behind) * (1.0 - smoothstep(0.85, 1.0, t)) * (1.0 - smoothstep(width * 0.5, width, abs(across)));
  return max(spot, tail * 0.8 * (1.0 - clamp(t, 0.0, 1.0)));
}

void main() {
  vec4 base = vColor * texture(uTexture, vUv);
  vec3 color = base.rgb;
  if (vParams.y > 0.5) {
    vec3 n = normalize(vNormal);
    // A body with a glint is lit as if it were round: squashed flat, its top would be one plane in
    // full light, too bright for a glint to show on it.
    if (vGlint.x > 0.0) n = normalize(mix(n, normalize(vRoundNormal), vGlint.x));
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    float sheen = vParams.x;
    // Wrapped diffuse: the terminator slides round to the back, so bodies look soft.
    float diffuse = clamp((dot(n, uLightDir) + 0.5) / 1.5, 0.0, 1.0);
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    color = base.rgb * (ambient + uLightColor * diffuse);
    // Jelly: light scattered inside keeps the shaded side rich rather than grey.
    color += sheen * 0.35 * base.rgb * base.rgb * (1.0 - diffuse);
    float facing = clamp(dot(n, v), 0.0, 1.0);
    float rim = pow(1.0 - facing, 3.0);
    color += uRim * sheen * rim * mix(base.rgb, vec3(1.0), 0.6);
    vec3 h = normalize(uLightDir + v);
    float highlight = pow(max(dot(n, h), 0.0), mix(20.0, 90.0, sheen));
    // A body with a glint of its own gives up most of the light's highlight for it, so that what
    // shines on it turns with it.
    float glint = vGlint.x > 0.0 ? vGlint.x * BodyGlint(normalize(vObjectNormal), vGlint.y) : 0.0;
    highlight *= 1.0 - 0.85 * vGlint.x;
    color += sheen * 0.7 * highlight * (uLightColor + vec3(0.35));
    color += sheen * glint * (uLightColor + vec3(0.35));
  }
  color = mix(color, uFogColor, FogFactor(vWorldPos));
  fragColor = vec4(color, base.a);
}
)";

// Slots 3 to 6 hold the model matrix as for meshes, but 8 and 9 mean something else here: cheek
// colour, then parameters, so the two instance layouts can't be swapped. The expression index
// travels as a float in iParams.x; adding 0.5 before the cast rounds it, so 2.999 picks cell 3
// rather than 2. vExpression must stay flat here and in kFaceFragment, because integers can't be
// interpolated between vertices. That shader clamps the index to the sheet's cells.
const char* const kFaceVertex = MB_INSTANCE_MODEL_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iCheek;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColor;
out vec4 vCheek;
flat out int vExpression;
void main() {
  vec4 world = InstanceModel() * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vUv = aUv;
  vColor = iColor;
  vCheek = iCheek;
  vExpression = int(iParams.x + 0.5);
  gl_Position = uViewProj * world;
}
)";

// The face sheet (FaceSheet.h): one cell per expression, side by side; red and green hold the ink's
// and the highlights' signed distances in face units (the patch spans -1..1 on both axes), blue the
// blush. Edges are antialiased by the distances' screen-space derivative.
const char* const kFaceFragment = MB_FOG_GLSL R"(
in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;
in vec4 vCheek;
flat in int vExpression;
uniform sampler2D uFaceSheet;
uniform vec2 uFaceSheetInfo;  // cells across, distance range in face units
out vec4 fragColor;

float Coverage(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0); }
void Over(inout vec4 acc, vec3 color, float a) { acc = vec4(color * a, a) + acc * (1.0 - a); }

void main() {
  float cell = clamp(float(vExpression), 0.0, uFaceSheetInfo.x - 1.0);
  // Sheet rows run from the top of the face down; the patch's v runs up.
  vec3 s = texture(uFaceSheet, vec2((cell + vUv.x) / uFaceSheetInfo.x, 1.0 - vUv.y)).rgb;
  float ink = (0.5 - s.r) * 2.0 * uFaceSheetInfo.y;
  float highlight = (0.5 - s.g) * 2.0 * uFaceSheetInfo.y;
  vec4 acc = vec4(0.0);
  Over(acc, vCheek.rgb, s.b * vCheek.a);
  Over(acc, vColor.rgb, Coverage(ink) * vColor.a);
  Over(acc, vec3(1.0), Coverage(highlight) * vColor.a);
  float fog = FogFactor(vWorldPos);
  fragColor = vec4(mix(acc.rgb, uFogColor * acc.a, fog), acc.a);
}
)";

// Builds a horizontal quad straight from centre and radius, with no model matrix, so it stays
// level whatever it lies on. Corners are expected to span -1 to 1, since kShadowFragment takes
// length 1 as the rim. Centre (3, 0, 5) with radius 2 puts corner (-1, 1) at (1, 0.01, 7). The
// lift of 0.01 world units keeps the quad from fighting for depth with a floor at the same height.
const char* const kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 iCenterRadius;
layout(location = 4) in vec4 iOpacity;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec3 vWorldPos;
out float vOpacity;
void main() {
  vec3 world = iCenterRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iCenterRadius.w + vec3(0.0, 0.01, 0.0);
  vLocal = aCorner;
  vWorldPos = world;
  vOpacity = iOpacity.x;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The alpha reaches zero at radius 1, so the quad's corners, at about 1.41, leave no square
// outline. Fog thins the shadow instead of tinting it: the ground beneath already has the fog
// colour, and a fully fogged shadow must add nothing to it. The colour is multiplied by alpha, so
// blending must be one, one minus source alpha. With opacity 0.5 and half fog, the middle gets
// alpha 0.25 and colour (0.04, 0.03, 0.065).
const char* const kShadowFragment = MB_FOG_GLSL R"(
in vec2 vLocal;
in vec3 vWorldPos;
in float vOpacity;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float a = vOpacity * (1.0 - smoothstep(0.35, 1.0, r));
  a *= 1.0 - FogFactor(vWorldPos);
  fragColor = vec4(vec3(0.16, 0.12, 0.26) * a, a);
}
)";

// Turns the corner first, in radians, then spreads it along the camera's right and up axes, so the
// quad faces the view plane whatever its rotation. Both axes must have unit length or the size is
// scaled with them. iPositionSize.w is the full width, hence the half: size 2, corner (1, 0) and a
// quarter turn land one unit above the centre on screen. vLocal keeps the corner as it was before
// turning, so the radius in kParticleFragment depends on neither size nor rotation.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 iPositionSize;
layout(location = 4) in vec4 iColor;
layout(location = 5) in vec4 iRotation;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vLocal;
out vec3 vWorldPos;
out vec4 vColor;
void main() {
  float a = iRotation.x;
  vec2 c = vec2(cos(a) * aCorner.x - sin(a) * aCorner.y, sin(a) * aCorner.x + cos(a) * aCorner.y);
  vec3 world = iPositionSize.xyz + (uCameraRight * c.x + uCameraUp * c.y) * (0.5 * iPositionSize.w);
  vLocal = aCorner;
  vWorldPos = world;
  vColor = iColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// A disc that is solid up to radius 0.55 and gone at 1: at 0.775 the smoothstep is one half, so a
// particle alpha of 0.8 becomes 0.4. Fog changes the colour and leaves alpha alone, so a distant
// particle takes on the fog colour, whereas a shadow fades out. The fog mix must come before the
// multiplication by alpha; done after it, fog colour would be added at full strength even where
// alpha is zero. kFaceFragment, whose colour is already multiplied, scales the fog colour by alpha
// for the same reason.
const char* const kParticleFragment = MB_FOG_GLSL R"(
in vec2 vLocal;
in vec3 vWorldPos;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
  vec3 color = mix(vColor.rgb, uFogColor, FogFactor(vWorldPos));
  fragColor = vec4(color * a, a);
}
)";

#undef MB_FOG_GLSL

}  // namespace mb::shaders
