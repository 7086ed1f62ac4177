#pragma once
// ShaderProgram: a GL program built from one GLSL source pair shared by GL 3.3
// core and OpenGL ES 3.0; only the version header (from the context) differs.
#include <string>
#include <unordered_map>

namespace engine {

class ShaderProgram {
 public:
  /// Compiles and links; on failure logs the driver's message under `name` and
  /// stays invalid (draws with it are skipped).
  ShaderProgram(const char* name, const char* vertexBody, const char* fragmentBody);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  bool valid() const { return program_ != 0; }
  void Use() const;
  /// Uniform location, cached; -1 when absent.
  int Uniform(const char* name);

 private:
  unsigned program_ = 0;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace engine
