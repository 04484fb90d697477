// A linked GLSL program built from GLSL ES 3.00 sources. On a desktop GL 3.3 core context only the
// version line changes. GL handles are plain unsigned ints so this header stays free of GL headers.
#pragma once

#include <string>

namespace mb {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // `vertex` and `fragment` are bodies without a #version line. False with `error` set (the shader
  // log) on failure. Needs a current context.
  bool Build(const char* name, const char* vertex, const char* fragment, bool desktopGl, std::string& error);
  void Use() const;
  // -1 when the program has no such active uniform.
  int Uniform(const char* name) const;
  unsigned Handle() const { return _program; }
  void Release();

 private:
  unsigned _program = 0;
};

}  // namespace mb
