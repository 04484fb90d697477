// The few GL entry points the window backend itself needs (clearing the bars, reading the frame
// back), fetched from the current context through SDL so that the same code serves an OpenGL ES 3
// and a desktop OpenGL 3.3 core context without linking a GL library. Private to this backend.
#pragma once

#include <GLES3/gl3.h>

namespace mb {

struct SdlGl {
  // Each entry point keeps GL's name without its "gl": gl.Viewport(...) reads as glViewport(...).
  // NOLINTBEGIN(readability-identifier-naming)
  void(GL_APIENTRYP Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void(GL_APIENTRYP Scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void(GL_APIENTRYP Enable)(GLenum) = nullptr;
  void(GL_APIENTRYP Disable)(GLenum) = nullptr;
  void(GL_APIENTRYP ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void(GL_APIENTRYP Clear)(GLbitfield) = nullptr;
  void(GL_APIENTRYP PixelStorei)(GLenum, GLint) = nullptr;
  void(GL_APIENTRYP ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
  const GLubyte*(GL_APIENTRYP GetString)(GLenum) = nullptr;
  // NOLINTEND(readability-identifier-naming)

  // Needs a current context; false when an entry point is missing.
  bool Load();
};

}  // namespace mb
