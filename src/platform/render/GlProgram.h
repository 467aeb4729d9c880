#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A linked GL shader program. Sources are written once in the GLSL ES 3.00
// subset; the first line is chosen for the context (desktop 3.3 core or ES 3.0).
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
             std::string& error);
  void Release();
  void Use() const;
  // Location of a uniform, looked up once (-1 if the compiler dropped it).
  int Uniform(const char* name);
  unsigned id() const { return id_; }

  // "#version 330 core" or "#version 300 es" plus default precisions.
  static std::string Header();

 private:
  unsigned id_ = 0;
  std::vector<std::pair<const char*, int>> cache_;
};
