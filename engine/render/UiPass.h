// Draws the UI system's draw list: one textured, alpha-blended triangle batch per texture, clip
// rectangle and camera, in the order the UI built them. The list is uploaded once a frame; each Draw
// then draws the batches of one camera (a camera-mode canvas's camera, or none for the overlay).
// Part of the renderer; no GL in here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/GlProgram.h"

namespace mb {

class UiSystem;

class UiPass {
 public:
  UiPass() = default;
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  // Needs the renderer's current context.
  bool Initialize(bool desktopGl, std::string& error);
  // Streams this frame's vertices and textures; false when there is nothing to draw.
  bool Upload(const UiSystem& ui);
  // Draws the uploaded batches tagged with `camera` (the empty id: overlay canvases). `screen` is the
  // size the UI laid out for; the viewport (x, y, width, height) shows it whole. Leaves depth test
  // off and depth writes on.
  void Draw(const UiSystem& ui, ObjectId camera, int x, int y, int width, int height, Vec2 screen, int& drawCalls,
            int& triangles);

 private:
  void Release();
  GlProgram _program;
  int _uScreen = -1, _uTexture = -1;
  unsigned _vao = 0, _vbo = 0, _ibo = 0;
  long _vboCapacity = 0, _iboCapacity = 0;
  std::array<unsigned, 2> _textures{};
  std::array<uint32_t, 2> _versions{};
  bool _ready = false;
};

}  // namespace mb
