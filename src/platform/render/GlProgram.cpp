/*
 * Compiles a vertex and a fragment shader behind a shared version header, links them into one
 * program and caches its uniform locations. Build must succeed before Use or Uniform have a
 * program to work on. Every failure path leaves id_ at 0 and puts the stage and driver log in the
 * error string.
 */
#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>

#include <cstring>

namespace {
bool Compile(GLenum type, const std::string& src, GLuint& shader, std::string& log) {
  shader = glCreateShader(type);
  const char* s = src.c_str();
  glShaderSource(shader, 1, &s, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  char buf[2048];
  GLsizei n = 0;
  glGetShaderInfoLog(shader, sizeof(buf), &n, buf);
  // n excludes the terminating null, so the log holds only the text, cut to 2047 characters.
  log.assign(buf, n);
  glDeleteShader(shader);
  shader = 0;
  return false;
}
}  // namespace

GlProgram::~GlProgram() {
  Release();
}

std::string GlProgram::Header() {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
         "precision highp sampler2DShadow;\n";
}

bool GlProgram::Build(std::string_view name, std::string_view vertexBody,
                      std::string_view fragmentBody, std::string& error) {
  // Dropping the old program first also clears its cached locations, which mean nothing in a newly
  // linked program.
  Release();
  const std::string header = Header();
  GLuint vs = 0, fs = 0;
  std::string log;
  if (!Compile(GL_VERTEX_SHADER, header + std::string(vertexBody), vs, log)) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  if (!Compile(GL_FRAGMENT_SHADER, header + std::string(fragmentBody), fs, log)) {
    glDeleteShader(vs);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    GLsizei n = 0;
    glGetProgramInfoLog(id_, sizeof(buf), &n, buf);
    error = std::string(name) + " link: " + std::string(buf, n);
    Release();
    return false;
  }
  return true;
}

void GlProgram::Release() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
  cache_.clear();
}

void GlProgram::Use() const {
  glUseProgram(id_);
}

int GlProgram::Uniform(const char* name) {
  // Callers pass string literals, so the pointer identifies the name.
  for (auto& [n, loc] : cache_)
    if (n == name || std::strcmp(n, name) == 0) return loc;
  // A result of -1 is cached too, so an absent uniform is queried once per build.
  const int loc = glGetUniformLocation(id_, name);
  cache_.emplace_back(name, loc);
  return loc;
}
