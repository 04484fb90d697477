// The GLES 3 renderer: draws a World through every enabled camera (engine/camera/Camera.h), lowest
// depth first, into one viewport. Each camera clears as its clearFlags say, draws the canvases that
// name it as their camera flat at the back, then the objects on its culling mask's layers: meshes
// instanced by mesh and texture, then blob shadows, faces, transparent meshes and particles, under the
// world's linear fog (RenderSettings) and its own Light if it sees one. Overlay canvases are drawn
// last, over everything. A service: the first Renderer of a world provides itself
// (world.Get<Renderer>()).
//
// Also here: PNG writing and headless screenshots through an offscreen EGL context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

namespace mb {

class World;
class UiPass;
class RenderArt;

class Renderer {
 public:
  explicit Renderer(World& world);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current GLES 3.0 (or GL 3.3 core) context; false and one log line when it fails. The GL
  // objects belong to that context: destroy the Renderer while it is still current.
  bool Initialize(bool desktopGl = false);
  bool Initialized() const;
  // Draws the world through its cameras into the current framebuffer's rectangle (pixels, origin
  // bottom-left). The main camera (clearFlags Skybox by default) clears it with its backgroundColor;
  // without any camera it is cleared black. Leaves GL with no program or vertex array bound, blending
  // and depth test off and depth writes on.
  void Render(int x, int y, int width, int height);
  // RGBA8, rows top to bottom, from the current read framebuffer.
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba);

  struct Stats {
    int drawCalls = 0;
    int triangles = 0;
    double cpuMs = 0;
  };
  const Stats& LastStats() const;

  // Draws into the rectangle at every frame's render stage (FrameStage::Render) while enabled; off by
  // default, so a Renderer draws only when asked. The context must be current during World::Step.
  void SetAutoRender(bool enabled, int x = 0, int y = 0, int width = 0, int height = 0);
  // The UI (the world's UiSystem, if any) is drawn by Render; on by default.
  void SetDrawUi(bool enabled) { _drawUi = enabled; }
  // The last frame's gathered drawables (for tools and tests).
  const DrawList& LastDrawList() const { return _drawList; }

 private:
  struct Gl;
  World& _world;
  std::unique_ptr<Gl> _gl;
  DrawList _drawList;
  Stats _stats;
  int _autoRenderCallback = 0;
  int _autoRect[4] = {0, 0, 0, 0};
  bool _warnedNotReady = false;
  bool _warnedNoCamera = false;
  std::unique_ptr<UiPass> _uiPass;
  bool _drawUi = true;
  // One camera's objects, in this order: opaque meshes, blob shadows and faces on the surfaces,
  // transparent meshes, particles. Leaves GL as Render promises.
  void DrawPass(const CameraPass& pass);
  // The mesh program in use with the camera, fog and light of the pass.
  void UseMeshProgram(const CameraPass& pass);
  void DrawMeshBatch(const DrawBatch& batch);
  // The pass's batches up to its first transparent one (they come sorted so); returns that index.
  size_t DrawOpaqueBatches(const CameraPass& pass);
  void DrawSurfaceDecals(const CameraPass& pass);
  // Its batches from `first` on, alpha blended with back faces culled.
  void DrawTransparentBatches(const CameraPass& pass, size_t first);
  void DrawParticles(const CameraPass& pass);
  // (Re)makes the meshes and the face sheet from the world's art.
  void UploadArt(const RenderArt& art);
};

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// Headless: creates an offscreen EGL context (EGL_PLATFORM_SURFACELESS_MESA or a pbuffer; no display
// needed), renders the world once at width x height and writes a PNG. False and one log line on
// failure (for example no EGL): callers skip. Restores the thread's previous EGL context.
bool RenderOffscreenPng(World& world, int width, int height, const std::string& path);

}  // namespace mb
