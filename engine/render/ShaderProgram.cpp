/*
 * Turns a vertex and a fragment source into a linked GL program and looks up its uniforms. A
 * program_ of 0 marks a program that could not be built, whether for lack of a context, a compile
 * error or a link error, and valid() reports it.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/GraphicsContext.h"

namespace engine {
namespace {
GLuint Compile(const char* name, GLenum kind, const char* header, const char* body) {
  GLuint s = glCreateShader(kind);
  // The header goes in as its own first string, because GLSL wants the version line ahead of other
  // code.
  const char* parts[2] = {header, body};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char msg[1024] = {};
    glGetShaderInfoLog(s, sizeof(msg), nullptr, msg);
    Log::Warningf("render: shader {} ({}) failed to compile: {}", name,
                  kind == GL_VERTEX_SHADER ? "vertex" : "fragment", msg);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

ShaderProgram::ShaderProgram(const char* name, const char* vertexBody, const char* fragmentBody) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx) return;
  GLuint vs = Compile(name, GL_VERTEX_SHADER, ctx->ShaderHeader(), vertexBody);
  // Compiled even if the vertex stage failed, so one run logs the errors of both.
  GLuint fs = Compile(name, GL_FRAGMENT_SHADER, ctx->ShaderHeader(), fragmentBody);
  if (vs && fs) {
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) {
      program_ = p;
    } else {
      char msg[1024] = {};
      glGetProgramInfoLog(p, sizeof(msg), nullptr, msg);
      Log::Warningf("render: shader {} failed to link: {}", name, msg);
      glDeleteProgram(p);
    }
  }
  // The linked program keeps what it needs; a shader still attached is only marked and goes away
  // with the program.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
}

ShaderProgram::~ShaderProgram() {
  if (program_ && GraphicsContext::Current()) glDeleteProgram(program_);
}

void ShaderProgram::Use() const { glUseProgram(program_); }

// Absent names are cached as -1 too, so GL is asked once per name. The glUniform calls silently
// ignore location -1.
int ShaderProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int loc = program_ ? glGetUniformLocation(program_, name) : -1;
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace engine
