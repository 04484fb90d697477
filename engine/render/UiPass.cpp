// The UI pass: the UI program, streamed vertex buffers and per-camera batch drawing.
#include "engine/render/UiPass.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstddef>

#include "engine/ui/UiDraw.h"
#include "engine/ui/UiSystem.h"

namespace mb {

namespace {

// Turns the UI's draw list into GL draw calls in three stages. Initialize builds the program and a
// vertex array that remembers the buffer layout, Upload copies changed textures and the frame's
// geometry into GL, and Draw walks the batches of one camera. Draw takes index ranges from the
// list but vertices from the buffers, so Upload must have run on the same list first. The shader
// maps layout units to clip space with y upwards: on an 800 x 600 screen, (400, 150) becomes (0,
// -0.5).
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace

UiPass::~UiPass() { Release(); }

// Shared by the destructor and Initialize. With _ready false it returns before its GL calls, so a
// pass that was never initialised issues none here. Names go back to 0, which Upload reads as a
// texture still to be created.
void UiPass::Release() {
  if (!_ready) return;
  _program.Release();
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_ibo) glDeleteBuffers(1, &_ibo);
  for (unsigned& t : _textures)
    if (t) glDeleteTextures(1, &t);
  _textures = {};
  _versions = {};
  _vao = _vbo = _ibo = 0;
  _ready = false;
}

bool UiPass::Initialize(bool desktopGl, std::string& error) {
  Release();
  if (!_program.Build("ui", kUiVertex, kUiFragment, desktopGl, error)) return false;
  _uScreen = _program.Uniform("uScreen");
  _uTexture = _program.Uniform("uTexture");
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glGenBuffers(1, &_ibo);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
  glBindVertexArray(0);
  _ready = true;
  return true;
}

bool UiPass::Upload(const UiSystem& ui) {
  const UiDrawList& list = ui.DrawList();
  if (!_ready || list.indices.empty()) return false;

  // Textures follow their versions (the atlas once; the font once it is baked).
  for (size_t i = 0; i < _textures.size(); ++i) {
    const UiTexture& t = ui.Texture(static_cast<UiTextureId>(i));
    // The name is tested along with the version because stored versions start at 0: a first
    // texture of version 0 must still be sent. One without pixels is skipped and looked at again
    // on the next upload.
    if (t.width <= 0 || t.rgba.empty() || (_textures[i] && _versions[i] == t.version)) continue;
    if (!_textures[i]) glGenTextures(1, &_textures[i]);
    glBindTexture(GL_TEXTURE_2D, _textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    // Two mip levels at most: the atlas's cells keep their neighbours out of that many (SpriteAtlas).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
    // Runs after the level limit is set, so the chain stops at level 2, for example 256, 128 and
    // 64 texels.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _versions[i] = t.version;
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  // Streamed every frame; the buffers only grow.
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  const long vbytes = static_cast<long>(list.vertices.size() * sizeof(UiVertex));
  // Reserves twice the need: 6000 bytes give 12000, and later frames up to that size reuse the
  // storage. The null pointer reserves without filling; the data follows below.
  if (vbytes > _vboCapacity) {
    _vboCapacity = vbytes * 2;
    glBufferData(GL_ARRAY_BUFFER, _vboCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, list.vertices.data());
  // The element buffer binding belongs to the bound vertex array, so _vao has to be bound at this
  // point.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  const long ibytes = static_cast<long>(list.indices.size() * sizeof(uint32_t));
  if (ibytes > _iboCapacity) {
    _iboCapacity = ibytes * 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, _iboCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, list.indices.data());
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void UiPass::Draw(const UiSystem& ui, ObjectId camera, int x, int y, int width, int height, Vec2 screen,
                  int& drawCalls, int& triangles) {
  const UiDrawList& list = ui.DrawList();
  if (!_ready || list.indices.empty() || width <= 0 || height <= 0 || screen.x <= 0 || screen.y <= 0) return;
  bool any = false;
  // Looked up before any GL state changes, so a camera without batches leaves the state as it was.
  for (const UiBatch& b : list.batches) any = any || (b.camera == camera && b.indexCount);
  if (!any) return;

  glBindVertexArray(_vao);
  glViewport(x, y, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour is weighted by source alpha, while the target's alpha adds up coverage: 0.5 drawn over
  // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  _program.Use();
  glUniform2f(_uScreen, screen.x, screen.y);
  glUniform1i(_uTexture, 0);
  glActiveTexture(GL_TEXTURE0);

  const float sx = static_cast<float>(width) / screen.x, sy = static_cast<float>(height) / screen.y;
  for (const UiBatch& b : list.batches) {
    if (b.indexCount == 0 || b.camera != camera) continue;
    const size_t t = static_cast<size_t>(b.texture);
    glBindTexture(GL_TEXTURE_2D, t < _textures.size() ? _textures[t] : 0);
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // The scissor is in window pixels, hence the scale and the viewport's origin. At scale 1.5
      // and x = 0, a clip at 15 with width 33 becomes origin 22 and width 50.
      int cx = x + static_cast<int>(std::floor(b.clip.x * sx)), cy = y + static_cast<int>(std::floor(b.clip.y * sy));
      int cw = static_cast<int>(std::ceil(b.clip.width * sx)), ch = static_cast<int>(std::ceil(b.clip.height * sy));
      glScissor(cx, cy, cw > 0 ? cw : 0, ch > 0 ? ch : 0);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // With an index buffer bound, the last argument is a byte offset: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    ++drawCalls;
    triangles += static_cast<int>(b.indexCount / 3);
  }
  // The last batch may have left the scissor on, and both it and a closed depth mask would
  // restrict later clears.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace mb
