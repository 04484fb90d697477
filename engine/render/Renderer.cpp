// The renderer's GL side: meshes, programs, textures and per-frame instance uploads.
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/GlProgram.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderArt.h"
#include "engine/render/Shaders.h"
#include "engine/render/UiPass.h"
#include "engine/ui/UiSystem.h"

namespace mb {

namespace {

// Draws the world's frame with OpenGL ES 3 calls. Setup builds the programs, meshes, buffers and a
// white texture, and has to succeed before a frame is drawn. A frame remakes meshes if the art
// changed, builds a draw list, streams its instance records into one buffer per kind, and then
// runs the camera passes in order: clear, camera canvases, opaque meshes, shadows and faces,
// transparent meshes, particles. Canvases without a camera come last. All GL names live in one
// state object, and the methods using them need the GL context current, including destruction
// after a successful setup.
constexpr size_t kMeshKinds = static_cast<size_t>(MeshKind::Count);
constexpr size_t kDetails = static_cast<size_t>(MeshDetail::Count);
constexpr size_t kMeshSlots = kMeshKinds * kDetails;
constexpr GLint kFaceSheetUnit = 1;  // the mesh textures use unit 0
// Details of one kind lie next to each other: with two details, kind 3 at detail 1 has slot 7.
size_t SlotOf(MeshKind kind, MeshDetail detail) {
  return static_cast<size_t>(kind) * kDetails + static_cast<size_t>(detail);
}

// A name of 0 means not created. The corner quad has no index buffer and is drawn by vertex count,
// so its ibo and indexCount stay 0.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

// Uniform locations every program shares (-1 where a program does not use one).
struct CommonUniforms {
  GLint viewProj = -1, cameraPos = -1, cameraForward = -1, fog = -1, fogColor = -1;
  // GL ignores writes to location -1, so one routine can set these uniforms for each program
  // without asking which of them it uses.
  void Find(const GlProgram& p) {
    viewProj = p.Uniform("uViewProj");
    cameraPos = p.Uniform("uCameraPos");
    cameraForward = p.Uniform("uCameraForward");
    fog = p.Uniform("uFog");
    fogColor = p.Uniform("uFogColor");
  }
};

// Vertex inputs take locations 0 to 2 and per-instance inputs start at 3; the shaders must agree.
// Indices are 16 bits wide, which limits a mesh to 65536 distinct vertices. The caller owns the
// returned names.
GpuMesh Upload(const MeshData& data) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be made while the array is bound and must
  // not be undone before the array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  return m;
}

// A quad of corners (-1..1, -1..1) for shadows and particles, drawn as a 4-vertex strip.
GpuMesh UploadCornerQuad() {
  // In strip order these corners make two triangles, which is what the triangle statistics count
  // for each shadow and particle.
  static const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return m;
}

// Resets the names to 0, so releasing the same mesh twice does nothing the second time.
void Release(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m = GpuMesh{};
}

// Leaves the new texture bound on whichever unit is active, so callers rebind what they need
// afterwards. The caller owns the name. Tiling textures use the default wrap; the face sheet asks
// for clamping so that opposite edges do not bleed into each other.
GLuint UploadTexture(const PixelImage& image, GLint wrap = GL_REPEAT) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // Must follow the upload, since the smaller levels are made from level 0 and the minifying
  // filter reads them.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return t;
}

// Points the per-instance inputs `firstLocation`.. at `vec4Count` consecutive vec4s of an instance
// record, starting at instance `first`.
void BindInstances(GLuint buffer, GLuint firstLocation, int vec4Count, size_t stride, size_t first) {
  // GL ES 3.0 has no draw call with a first-instance argument, so the start goes into the
  // attribute offsets: with a 112-byte record, first = 10 and k = 2 give byte 1120 + 32 = 1152.
  // The settings are stored in the bound vertex array, so the mesh's array has to be bound before
  // this call.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (int k = 0; k < vec4Count; ++k) {
    GLuint loc = firstLocation + static_cast<GLuint>(k);
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(first * stride + static_cast<size_t>(k) * 16));
    // Advances the input once per instance instead of once per vertex.
    glVertexAttribDivisor(loc, 1);
  }
}

// Streams `bytes` into `buffer`, orphaning the old storage so the driver need not wait for the GPU.
void StreamInstances(GLuint buffer, GLsizeiptr& capacity, const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  auto size = static_cast<GLsizeiptr>(bytes);
  // Grows by half as much again: 1000 bytes against a capacity of 600 allocate 1500, and a later
  // 1400 fits without growing. The capacity does not shrink with smaller frames.
  if (size > capacity) {
    capacity = size + size / 2;
  }
  glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
  if (size > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, size, data);
}

}  // namespace

// The GL objects and uniform locations of one renderer. `white` also stands in `ownedTextures` and
// can appear many times in `textures`; only `ownedTextures` decides what is deleted, so it holds
// each name once.
struct Renderer::Gl {
  bool ready = false;
  bool desktop = false;
  GlProgram meshProgram, faceProgram, shadowProgram, particleProgram;
  CommonUniforms meshCommon, faceCommon, shadowCommon, particleCommon;
  GLint lightDir = -1, lightColor = -1, ambient = -1, groundAmbient = -1, rim = -1, texture = -1;
  GLint particleRight = -1, particleUp = -1;
  std::array<GpuMesh, kMeshSlots> meshes{};  // by SlotOf
  std::array<GLsizei, kMeshSlots> triangles{};
  GpuMesh facePatch, quad;
  GLuint meshInstances = 0, faceInstances = 0, shadowInstances = 0, particleInstances = 0;
  GLsizeiptr meshCapacity = 0, faceCapacity = 0, shadowCapacity = 0, particleCapacity = 0;
  GLuint white = 0;
  std::vector<GLuint> textures;  // by DrawList texture index; 0 until first used
  std::vector<GLuint> ownedTextures;
  // The world's RenderArt as the meshes and the face sheet were last made from it.
  const RenderArt* art = nullptr;
  // Compared together with the pointer, so both a change within one RenderArt and a switch to
  // another cause an upload.
  uint64_t artVersion = 0;
  GLuint faceSheet = 0;  // on texture unit kFaceSheetUnit while a frame draws
  GLint faceSheetInfo = -1;

  // Also cleans up after a setup that failed halfway, since names still at 0 are skipped. Fields
  // are reset so that Initialize can build everything again. The context that made the objects
  // must be current.
  void ReleaseAll() {
    meshProgram.Release();
    faceProgram.Release();
    shadowProgram.Release();
    particleProgram.Release();
    for (GpuMesh& m : meshes) Release(m);
    if (faceSheet) glDeleteTextures(1, &faceSheet);
    faceSheet = 0;
    // Forgets the art, so no later comparison matches meshes that are gone.
    art = nullptr;
    Release(facePatch);
    Release(quad);
    GLuint buffers[] = {meshInstances, faceInstances, shadowInstances, particleInstances};
    for (GLuint b : buffers)
      if (b) glDeleteBuffers(1, &b);
    meshInstances = faceInstances = shadowInstances = particleInstances = 0;
    if (!ownedTextures.empty()) glDeleteTextures(static_cast<GLsizei>(ownedTextures.size()), ownedTextures.data());
    ownedTextures.clear();
    textures.clear();
    white = 0;
    ready = false;
  }
};

// The first renderer of a world becomes its service; a later one works without replacing it. GL
// resources wait for Initialize.
Renderer::Renderer(World& world) : _world(world), _gl(std::make_unique<Gl>()) {
  if (!_world.Get<Renderer>()) _world.Provide<Renderer>(this);
}

Renderer::~Renderer() {
  // The stage callback captures `this`, so it has to be removed before the object goes away.
  SetAutoRender(false);
  // Withdraws the service only if it is this renderer, leaving another one registered.
  if (_world.Get<Renderer>() == this) _world.Provide<Renderer>(nullptr);
  _uiPass.reset();  // its GL objects go while the context is current, like the rest
  if (_gl->ready) _gl->ReleaseAll();
}

bool Renderer::Initialized() const { return _gl->ready; }

// Remakes all that depends on the art: mesh shapes and the face sheet. Initialize calls it once
// the face program is built, and Render calls it when the art has changed. Batches look meshes up
// by slot, so replacing the GL names does not disturb them.
void Renderer::UploadArt(const RenderArt& art) {
  Gl& gl = *_gl;
  const MeshShapes& shapes = art.Shapes();
  for (size_t k = 0; k < kMeshKinds; ++k)
    for (size_t d = 0; d < kDetails; ++d) {
      auto kind = static_cast<MeshKind>(k);
      auto detail = static_cast<MeshDetail>(d);
      // The coarse slot of such a kind stays empty; DrawMeshBatch redirects its batches to the
      // full mesh.
      if (detail != MeshDetail::Full && !MeshBuilder::HasCoarseDetail(kind)) continue;
      MeshData data = MeshBuilder::Build(kind, detail, shapes);
      Release(gl.meshes[SlotOf(kind, detail)]);
      gl.meshes[SlotOf(kind, detail)] = Upload(data);
      gl.triangles[SlotOf(kind, detail)] = static_cast<GLsizei>(data.TriangleCount());
    }
  // Without a sheet a blank texel: no ink, no highlight, no blush, so faces draw nothing.
  if (gl.faceSheet) glDeleteTextures(1, &gl.faceSheet);
  const FaceSheet& sheet = art.Faces();
  PixelImage blank;
  blank.width = blank.height = 1;
  blank.rgba = {0, 0, 0, 0};
  gl.faceSheet = UploadTexture(sheet.Empty() ? blank : sheet.Image(), GL_CLAMP_TO_EDGE);
  // Uniform writes go to the program in use, so it must be active here. The cell count is kept at
  // 1 or more, also for an empty sheet.
  gl.faceProgram.Use();
  glUniform2f(gl.faceSheetInfo, static_cast<float>(std::max(sheet.Cells(), 1)), FaceSheet::kDistanceRange);
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  gl.art = &art;
  gl.artVersion = art.Version();
}

const Renderer::Stats& Renderer::LastStats() const { return _stats; }

// May be called again, which drops the old resources first. Failure to build a program or create a
// resource releases everything and returns false; a failing UI pass only costs the UI, and the
// result is still true.
bool Renderer::Initialize(bool desktopGl) {
  Gl& gl = *_gl;
  if (gl.ready) gl.ReleaseAll();
  // Without a current context there is no version string, and the calls below would have nothing
  // to work on.
  const GLubyte* version = glGetString(GL_VERSION);
  if (!version) {
    Log::Error("[Render] Cannot initialise: no current GL context");
    return false;
  }
  gl.desktop = desktopGl;
  // Bounded to 16 rounds, so a context that keeps reporting an error cannot hang the start-up.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }  // errors left by the caller are not ours
  std::string error;
  // Building stops at the first program that fails, so `error` describes that one.
  bool ok = gl.meshProgram.Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, desktopGl, error) &&
            gl.faceProgram.Build("face", shaders::kFaceVertex, shaders::kFaceFragment, desktopGl, error) &&
            gl.shadowProgram.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, desktopGl, error) &&
            gl.particleProgram.Build("particle", shaders::kParticleVertex, shaders::kParticleFragment, desktopGl, error);
  if (!ok) {
    Log::Error("[Render] Cannot initialise on " + std::string(reinterpret_cast<const char*>(version)) + ": " + error);
    gl.ReleaseAll();
    return false;
  }
  gl.meshCommon.Find(gl.meshProgram);
  gl.faceCommon.Find(gl.faceProgram);
  gl.shadowCommon.Find(gl.shadowProgram);
  gl.particleCommon.Find(gl.particleProgram);
  gl.lightDir = gl.meshProgram.Uniform("uLightDir");
  gl.lightColor = gl.meshProgram.Uniform("uLightColor");
  gl.ambient = gl.meshProgram.Uniform("uAmbient");
  gl.groundAmbient = gl.meshProgram.Uniform("uGroundAmbient");
  gl.rim = gl.meshProgram.Uniform("uRim");
  gl.texture = gl.meshProgram.Uniform("uTexture");
  gl.particleRight = gl.particleProgram.Uniform("uCameraRight");
  gl.particleUp = gl.particleProgram.Uniform("uCameraUp");

  gl.faceSheetInfo = gl.faceProgram.Uniform("uFaceSheetInfo");
  gl.faceProgram.Use();
  // A sampler's unit is stored in its program, so setting it once is enough for all frames.
  glUniform1i(gl.faceProgram.Uniform("uFaceSheet"), kFaceSheetUnit);
  glUseProgram(0);
  // Needs the face program and its sheet uniform location from above, because it writes that
  // uniform.
  UploadArt(RenderArt::Of(_world));
  gl.facePatch = Upload(MeshBuilder::FacePatch());
  gl.quad = UploadCornerQuad();
  GLuint buffers[4];
  glGenBuffers(4, buffers);
  gl.meshInstances = buffers[0];
  gl.faceInstances = buffers[1];
  gl.shadowInstances = buffers[2];
  gl.particleInstances = buffers[3];
  // The new buffers have no storage yet; capacities kept from an earlier setup would only make
  // them larger than needed.
  gl.meshCapacity = gl.faceCapacity = gl.shadowCapacity = gl.particleCapacity = 0;

  // Multiplying by white changes nothing, so one textured program also serves untextured meshes.
  // Index 0 of `textures` is this texel, and names resolved later start at index 1.
  PixelImage white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  gl.white = UploadTexture(white);
  gl.ownedTextures.push_back(gl.white);
  gl.textures.assign(1, gl.white);

  // One check covers all resource creation above, because GL keeps an error flag until it is read.
  GLenum err = glGetError();
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (err != GL_NO_ERROR) {
    Log::Error("[Render] Cannot initialise: GL error " + std::to_string(err) + " while creating resources");
    gl.ReleaseAll();
    return false;
  }
  gl.ready = true;
  _uiPass = std::make_unique<UiPass>();
  if (std::string uiError; !_uiPass->Initialize(desktopGl, uiError)) {
    Log::Error("[Render] UI pass unavailable: " + uiError);
    _uiPass.reset();
  }
  // Allows one new message if Render is later called while not ready.
  _warnedNotReady = false;
  return true;
}

// The callback reads the stored rectangle each frame, so calling this again while enabled moves
// the picture without a second registration. A handle of 0 means no callback is registered.
void Renderer::SetAutoRender(bool enabled, int x, int y, int width, int height) {
  _autoRect[0] = x;
  _autoRect[1] = y;
  _autoRect[2] = width;
  _autoRect[3] = height;
  if (enabled && !_autoRenderCallback) {
    _autoRenderCallback =
        _world.AddStageCallback(FrameStage::Render, [this] { Render(_autoRect[0], _autoRect[1], _autoRect[2], _autoRect[3]); });
  } else if (!enabled && _autoRenderCallback) {
    _world.RemoveStageCallback(_autoRenderCallback);
    _autoRenderCallback = 0;
  }
}

void Renderer::Render(int x, int y, int width, int height) {
  auto start = std::chrono::steady_clock::now();
  // Cleared before the early returns, so a frame that draws nothing reports zeros instead of the
  // last frame's numbers.
  _stats = Stats{};
  Gl& gl = *_gl;
  if (!gl.ready) {
    // Logged once, not every frame; a successful Initialize arms the message again.
    if (!_warnedNotReady) Log::Error("[Render] Render called before a successful Initialize; nothing drawn");
    _warnedNotReady = true;
    return;
  }
  if (width <= 0 || height <= 0) return;
  // Checked before the draw list is built, so art changed since the last frame is already in place
  // for this one.
  if (const RenderArt& art = RenderArt::Of(_world); &art != gl.art || art.Version() != gl.artVersion) UploadArt(art);

  // The aspect ratio comes from the target rectangle: 1080 x 1920 gives 0.5625. The size check
  // above rules out a zero height.
  _drawList.Build(_world, static_cast<float>(width) / static_cast<float>(height));
  const FrameView& mainView = _drawList.View();
  if (!mainView.hasCamera && !_warnedNoCamera) Log::Warning("[Render] No main camera (an enabled Camera tagged \"MainCamera\"); clearing only");
  // Follows the current state, so the warning appears once each time the main camera goes missing.
  _warnedNoCamera = !mainView.hasCamera;
  const auto& passes = _drawList.Passes();

  glViewport(x, y, width, height);
  // Clearing obeys the depth and colour masks, so masks left off by the caller would leave old
  // contents standing.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearDepthf(1);
  // The frame starts from black unless the first camera clears it anyway.
  const bool firstClearsColour = !passes.empty() && (passes[0].clearFlags == CameraClearFlags::Skybox ||
                                                     passes[0].clearFlags == CameraClearFlags::SolidColor);
  if (!firstClearsColour) {
    // Clears ignore the viewport; the scissor keeps them inside this rectangle when the target is
    // shared.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  const UiSystem* ui = _drawUi && _uiPass ? _world.Get<UiSystem>() : nullptr;
  // Uploaded once per frame and then drawn in parts, by camera and finally without one.
  const bool haveUi = ui && _uiPass->Upload(*ui);

  if (!passes.empty()) {
    // Uploads: one stream per kind of instance, shared by every pass.
    const auto& instances = _drawList.MeshInstances();
    StreamInstances(gl.meshInstances, gl.meshCapacity, instances.data(), instances.size() * sizeof(MeshInstance));
    const auto& faces = _drawList.Faces();
    const auto& shadows = _drawList.Shadows();
    const auto& particles = _drawList.Particles();
    if (!faces.empty()) StreamInstances(gl.faceInstances, gl.faceCapacity, faces.data(), faces.size() * sizeof(FaceInstance));
    if (!shadows.empty()) StreamInstances(gl.shadowInstances, gl.shadowCapacity, shadows.data(), shadows.size() * sizeof(ShadowInstance));
    if (!particles.empty())
      StreamInstances(gl.particleInstances, gl.particleCapacity, particles.data(), particles.size() * sizeof(ParticleInstance));

    // Textures named for the first time are resolved now: built-ins, then files under the assets.
    while (gl.textures.size() < _drawList.TextureCount()) {
      // The next unresolved index equals the current size, so `textures` stays in step with the
      // draw list's numbering and batches can use their index directly.
      const std::string& name = _drawList.TextureName(static_cast<uint16_t>(gl.textures.size()));
      PixelImage image;
      std::string error;
      // A name that cannot be loaded keeps the white texel in its place, so it is warned about
      // once and not looked up again each frame.
      GLuint t = gl.white;
      if (ImageCodec::Builtin(name, image)) {
        t = UploadTexture(image);
      } else {
        std::string path = _world.Assets().Root() + "/textures/" + name + ".png";
        if (ImageCodec::LoadFile(path, image, error)) {
          t = UploadTexture(image);
        } else {
          Log::Warning("[Render] Texture \"" + name + "\" unavailable (" + path + ": " + error + "); drawing untextured");
        }
      }
      // The white texel is already in the owned list and must not be entered a second time.
      if (t != gl.white) gl.ownedTextures.push_back(t);
      gl.textures.push_back(t);
    }
  }

  const Vec2 screen = _world.App().screenSize;
  glActiveTexture(GL_TEXTURE0 + kFaceSheetUnit);
  glBindTexture(GL_TEXTURE_2D, gl.faceSheet);
  // Unit 0 must be active again, since the mesh batches bind their textures to whichever unit is
  // active.
  glActiveTexture(GL_TEXTURE0);
  for (const CameraPass& pass : passes) {
    GLbitfield clear = 0;
    switch (pass.clearFlags) {
      case CameraClearFlags::Skybox:
      case CameraClearFlags::SolidColor:
        clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        break;
      // Keeps the colours of earlier cameras but forgets their depth, so this camera's objects
      // land on top of them.
      case CameraClearFlags::DepthOnly:
        clear = GL_DEPTH_BUFFER_BIT;
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    if (clear) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(x, y, width, height);
      glDepthMask(GL_TRUE);
      glClearColor(pass.view.background.r, pass.view.background.g, pass.view.background.b, 1);
      glClear(clear);
      glDisable(GL_SCISSOR_TEST);
    }
    // This camera's canvases lie flat at the back: what it sees of the world stands in front of them.
    if (haveUi) _uiPass->Draw(*ui, pass.camera->Id(), x, y, width, height, screen, _stats.drawCalls, _stats.triangles);
    // Set again after the canvases, so the pass does not depend on the viewport the UI pass left.
    glViewport(x, y, width, height);
    DrawPass(pass);
  }
  // An empty camera id, drawn after the last pass, puts these canvases on top of everything.
  if (haveUi) _uiPass->Draw(*ui, ObjectId{}, x, y, width, height, screen, _stats.drawCalls, _stats.triangles);
  glActiveTexture(GL_TEXTURE0 + kFaceSheetUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  // Time spent on the CPU building and issuing the frame; the GPU may still be working on it.
  _stats.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

namespace {

// Uniforms every program shares: the camera and the fog. Leaves `program` in use.
void UseWithCommonUniforms(const GlProgram& program, const CommonUniforms& u, const CameraPass& pass) {
  const FrameView& view = pass.view;
  const RenderEnvironment& env = pass.environment;
  const float fogRange = env.fogEnd - env.fogStart;
  // The inverse range spares the shader a division: fog from 100 to 300 gives 1 / 200 = 0.005. An
  // empty or reversed range uses 10000 instead, which turns the fog into a near step at its start
  // and avoids dividing by zero.
  const float fog[4] = {env.fogStart, fogRange > 1e-4f ? 1.0f / fogRange : 1e4f, env.fogEnabled ? 1.0f : 0.0f, 0};
  // Must come before the uniform writes, which go to the program in use.
  program.Use();
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, view.viewProjection.Data());
  glUniform3f(u.cameraPos, view.position.x, view.position.y, view.position.z);
  glUniform3f(u.cameraForward, view.forward.x, view.forward.y, view.forward.z);
  glUniform4fv(u.fog, 1, fog);
  glUniform3f(u.fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b);
}

// Opaque meshes: depth tested and written, back faces culled.
void BeginOpaqueState() {
  // Sets each piece of state explicitly, because canvases or the previous pass may have run in
  // between.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
}

// Blended passes: no depth writes, so they never hide one another; premultiplied alpha, both faces.
void BeginBlendedState() {
  // The depth test stays on from the opaque state, so opaque meshes still hide what lies behind
  // them.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// What Render promises its caller: no program or vertex array bound, blending and depth test off,
// depth writes on.
void EndPassState() {
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace

// The order matters: opaque meshes fill the depth buffer, decals then settle on their surfaces,
// and see-through meshes and particles blend over the result. An empty pass returns before any
// state is touched.
void Renderer::DrawPass(const CameraPass& pass) {
  if (pass.DrawCallCount() == 0) return;
  BeginOpaqueState();
  UseMeshProgram(pass);
  const size_t firstTransparent = DrawOpaqueBatches(pass);
  BeginBlendedState();
  DrawSurfaceDecals(pass);
  DrawTransparentBatches(pass, firstTransparent);
  DrawParticles(pass);
  EndPassState();
}

void Renderer::UseMeshProgram(const CameraPass& pass) {
  Gl& gl = *_gl;
  const RenderEnvironment& env = pass.environment;
  UseWithCommonUniforms(gl.meshProgram, gl.meshCommon, pass);
  // Settings give the way the light travels; the program receives the opposite, pointing from the
  // surface to the light.
  Vec3 toLight = -env.lightDirection;
  glUniform3f(gl.lightDir, toLight.x, toLight.y, toLight.z);
  glUniform3f(gl.lightColor, env.lightColor.r, env.lightColor.g, env.lightColor.b);
  glUniform3f(gl.ambient, env.ambientColor.r, env.ambientColor.g, env.ambientColor.b);
  glUniform3f(gl.groundAmbient, env.groundAmbientColor.r, env.groundAmbientColor.g, env.groundAmbientColor.b);
  glUniform1f(gl.rim, env.rimStrength);
  glUniform1i(gl.texture, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Needs the mesh program in use and unit 0 active. Opaque and transparent batches share it; the
// blending state set by the caller makes the difference.
void Renderer::DrawMeshBatch(const DrawBatch& b) {
  Gl& gl = *_gl;
  // Kinds without a coarse mesh have an empty coarse slot, so a batch asking for one is drawn in
  // full detail.
  const size_t slot = SlotOf(b.mesh, MeshBuilder::HasCoarseDetail(b.mesh) ? b.detail : MeshDetail::Full);
  const GpuMesh& m = gl.meshes[slot];
  glBindVertexArray(m.vao);
  // The seven vec4s fill locations 3 to 9. They are set for each batch because its start in the
  // shared buffer is part of the offsets.
  BindInstances(gl.meshInstances, 3, 7, sizeof(MeshInstance), b.first);
  glBindTexture(GL_TEXTURE_2D, gl.textures[b.texture]);
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(b.count));
  ++_stats.drawCalls;
  _stats.triangles += gl.triangles[slot] * static_cast<int>(b.count);
}

// Relies on the draw list placing a pass's opaque batches before its transparent ones. Returns the
// index of the first transparent batch, counted from the pass's own start, or batchCount if there
// is none.
size_t Renderer::DrawOpaqueBatches(const CameraPass& pass) {
  const DrawBatch* batches = _drawList.MeshBatches().data() + pass.firstBatch;
  size_t i = 0;
  while (i < pass.batchCount && !batches[i].transparent) DrawMeshBatch(batches[i++]);
  return i;
}

void Renderer::DrawSurfaceDecals(const CameraPass& pass) {
  Gl& gl = *_gl;
  // Pulled towards the camera, so they win over the surface they lie on.
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative offsets lower the depth value: the first number grows with the surface's slope, the
  // second is a constant amount.
  glPolygonOffset(-1, -4);
  if (pass.shadowCount) {
    UseWithCommonUniforms(gl.shadowProgram, gl.shadowCommon, pass);
    // Shadows and particles share this quad, so each must point the instance inputs at its own
    // buffer before drawing.
    glBindVertexArray(gl.quad.vao);
    BindInstances(gl.shadowInstances, 3, 2, sizeof(ShadowInstance), pass.firstShadow);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(pass.shadowCount));
    ++_stats.drawCalls;
    _stats.triangles += 2 * static_cast<int>(pass.shadowCount);
  }
  // Faces follow the shadows, so where both cover the same spot the face is blended on top.
  if (pass.faceCount) {
    UseWithCommonUniforms(gl.faceProgram, gl.faceCommon, pass);
    glBindVertexArray(gl.facePatch.vao);
    BindInstances(gl.faceInstances, 3, 7, sizeof(FaceInstance), pass.firstFace);
    glDrawElementsInstanced(GL_TRIANGLES, gl.facePatch.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(pass.faceCount));
    ++_stats.drawCalls;
    _stats.triangles += gl.facePatch.indexCount / 3 * static_cast<int>(pass.faceCount);
  }
  // Switched off again, or the transparent meshes drawn next would be pulled forward as well.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::DrawTransparentBatches(const CameraPass& pass, size_t first) {
  if (first >= pass.batchCount) return;
  Gl& gl = *_gl;
  const DrawBatch* batches = _drawList.MeshBatches().data() + pass.firstBatch;
  // Only front faces are drawn, so the far side of a see-through mesh does not show through its
  // near side.
  glEnable(GL_CULL_FACE);
  // Mesh colours are blended by their alpha here, unlike the premultiplied output of the decals
  // and particles.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Only the common uniforms are written again; light, rim and texture unit remain stored in the
  // program from UseMeshProgram.
  UseWithCommonUniforms(gl.meshProgram, gl.meshCommon, pass);
  for (size_t i = first; i < pass.batchCount; ++i) DrawMeshBatch(batches[i]);
  // Restores the blended state that DrawParticles expects, since it sets neither culling nor a
  // blend function itself.
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::DrawParticles(const CameraPass& pass) {
  if (!pass.particleCount) return;
  Gl& gl = *_gl;
  const FrameView& view = pass.view;
  UseWithCommonUniforms(gl.particleProgram, gl.particleCommon, pass);
  // The camera's own axes span the quad, so each particle faces the view however the camera is
  // turned.
  glUniform3f(gl.particleRight, view.right.x, view.right.y, view.right.z);
  glUniform3f(gl.particleUp, view.up.x, view.up.y, view.up.z);
  glBindVertexArray(gl.quad.vao);
  // Three vec4s per particle at locations 3 to 5, starting at this pass's first one.
  BindInstances(gl.particleInstances, 3, 3, sizeof(ParticleInstance), pass.firstParticle);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(pass.particleCount));
  ++_stats.drawCalls;
  _stats.triangles += 2 * static_cast<int>(pass.particleCount);
}

// Reads from the framebuffer currently bound for reading. `x` and `y` count from the bottom left
// as in GL, while the returned rows run top to bottom. Swapping rows from both ends needs no
// second buffer; with 3 rows the middle one stays, and a single row is left alone.
bool Renderer::ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) {
  if (!_gl->ready || width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  // Drops older errors so that the check after the read reports only the read itself, again with a
  // bound on the rounds.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    Log::Error("[Render] Reading the frame back failed");
    return false;
  }
  // GL rows run bottom to top.
  for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(top * row), rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
  return true;
}

}  // namespace mb
