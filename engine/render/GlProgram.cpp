// GLSL program compilation and linking.
#include "engine/render/GlProgram.h"

#include <GLES3/gl3.h>

#include <vector>

namespace mb {

namespace {

// Returns 0 on failure, with the stage and the driver's log in `error`; on success the caller owns
// the shader and `error` is untouched.
GLuint Compile(GLenum type, const char* body, bool desktopGl, std::string& error) {
  const char* header = desktopGl ? "#version 330 core\n" : "#version 300 es\n";
  // GLSL wants #version ahead of everything else, so the header is the first string. ES fragment
  // shaders have no default float precision, hence the second.
  const char* sources[] = {header, "precision highp float;\nprecision mediump int;\n", body};
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 3, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator and is 0 without a log; one zeroed byte at least
    // keeps data() a valid C string.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() { Release(); }

// Zeroing the handle makes a repeated call harmless, so Build and the destructor can both rely on
// it.
void GlProgram::Release() {
  if (_program) glDeleteProgram(_program);
  _program = 0;
}

bool GlProgram::Build(const char* name, const char* vertex, const char* fragment, bool desktopGl, std::string& error) {
  // The old program goes first, so a failed build leaves handle 0, not the previous program.
  Release();
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, desktopGl, error);
  if (!vs) {
    error = std::string(name) + " " + error;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, desktopGl, error);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(name) + " " + error;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only flags it; GL frees it along with the program, so neither link
  // outcome needs further shader cleanup.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(name) + " link: " + log.data();
    glDeleteProgram(program);
    return false;
  }
  _program = program;
  return true;
}

void GlProgram::Use() const { glUseProgram(_program); }

// Locations belong to the current link, so look them up again after another Build.
int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(_program, name); }

}  // namespace mb
