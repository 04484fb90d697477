// Draws the UI system's draw list over the 3D view: one textured, alpha-blended triangle batch per
// texture and clip rectangle, in the order the UI built them. Part of the renderer; no GL in here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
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
  // `screen` is the size the UI laid out for; the viewport (x, y, width, height) shows it whole.
  void Draw(const UiSystem& ui, int x, int y, int width, int height, Vec2 screen, int& drawCalls, int& triangles);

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
