/*
 * Keeps one set of GL objects per context generation and runs the draws that use them. Get builds
 * the set on demand and replaces it once the generation has moved on. Lit draws fetch a mesh with
 * MeshFor, fill the shared instance buffer with UploadInstances, and aim the bound mesh at its
 * part with BindInstances. The stream draws refill one shared vertex buffer on every call, and
 * expect the caller to have set up the program.
 */
#include "engine/render/GpuResources.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "engine/core/MeshData.h"
#include "engine/render/GraphicsContext.h"

namespace engine {
namespace {
std::unique_ptr<GpuResources> g_resources;

// The shaders are written in the common subset of GLSL 330 core and GLSL ES 300;
// the context supplies the version header.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  // model = T·R·S, so its inverse transpose is R·S⁻¹: divide by the squared axis lengths.
  mat3 m = mat3(model);
  vNormal = m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
  vUV = aUV * uTexST.xy + uTexST.zw;
  vColor = aColor;
  gl_Position = uViewProj * (model * vec4(aPos, 1.0));
}
)";

// uLightDir points the way the light travels, hence the minus sign. uUnlit blends from the lit
// colour at 0 to the plain base colour at 1; alpha is the same either way.
const char* kLitFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
out vec4 fragColor;
void main() {
  vec4 base = texture(uTex, vUV) * vColor;
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse);
  fragColor = vec4(mix(lit, base.rgb, uUnlit), base.a);
}
)";

// Needs no vertex data: IDs 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), one triangle that covers
// the screen. Depth 1 puts it on the far plane. The view ray is the unprojected far point minus
// the near one.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPoint = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 nearPoint = uInvViewProj * vec4(p, -1.0, 1.0);
  vDir = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the colour change fastest near the horizon: at a height of 0.25 the blend
// is already half way.
const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
  float h = normalize(vDir).y;
  vec4 c = h >= 0.0 ? mix(uHorizon, uTop, sqrt(h)) : mix(uHorizon, uBottom, sqrt(-h));
  fragColor = vec4(c.rgb, 1.0);
}
)";

const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

const char* kUnlitFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = texture(uTex, vUV) * vColor;
}
)";
}  // namespace

GpuResources* GpuResources::Get() {
  if (!GraphicsContext::Current()) return nullptr;
  if (!g_resources || g_resources->generation_ != GraphicsContext::Generation()) {
    // The old set goes before the new one is built, so two never exist together; its destructor
    // sees the generation mismatch and makes no GL calls.
    g_resources.reset();
    g_resources.reset(new GpuResources());
  }
  return g_resources.get();
}

void GpuResources::Release() { g_resources.reset(); }

GpuResources::GpuResources() {
  generation_ = GraphicsContext::Generation();
  lit_ = std::make_unique<ShaderProgram>("lit", kLitVertex, kLitFragment);
  sky_ = std::make_unique<ShaderProgram>("sky", kSkyVertex, kSkyFragment);
  unlit_ = std::make_unique<ShaderProgram>("unlit", kUnlitVertex, kUnlitFragment);

  GLuint b[2];
  glGenBuffers(2, b);
  instanceBuffer_ = b[0];
  streamBuffer_ = b[1];
  GLuint v[3];
  glGenVertexArrays(3, v);
  streamVao_ = v[0];
  stream2dVao_ = v[1];
  emptyVao_ = v[2];

  // Attribute pointers are stored in the bound vertex array along with the buffer bound at that
  // moment, so later draws need only bind the array.
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  GLsizei stride = sizeof(StreamVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(StreamVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(StreamVertex, color)));

  // Vertex2D: pos2, uv2, colour4 (z reads as 0).
  glBindVertexArray(stream2dVao_);
  // streamBuffer_ is still bound, since the array buffer binding is not part of the vertex array.
  // Both layouts therefore read the same buffer.
  stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);
}

GpuResources::~GpuResources() {
  // Only delete names that belong to the live context.
  if (generation_ != GraphicsContext::Generation() || !GraphicsContext::Current()) {
    // Their context is gone and its names died with it: drop the wrappers without touching GL.
    for (auto& [k, e] : meshes_) (void)e.gpu.release();
    (void)lit_.release(), (void)sky_.release(), (void)unlit_.release();
    return;
  }
  // Meshes delete their GL names here; the three programs follow when the members are destroyed
  // after this body.
  meshes_.clear();
  GLuint b[2] = {instanceBuffer_, streamBuffer_};
  glDeleteBuffers(2, b);
  GLuint v[3] = {streamVao_, stream2dVao_, emptyVao_};
  glDeleteVertexArrays(3, v);
}

// Returns a pointer owned by the cache, good until the entry is purged, replaced or released. Null
// or empty meshes give nullptr. An upload made at revision 3 is reused for 3 or lower and updated
// in place for 4.
GpuMesh* GpuResources::MeshFor(const std::shared_ptr<MeshData>& mesh, uint64_t revision) {
  if (!mesh || mesh->positions.empty()) return nullptr;
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end()) {
    MeshEntry& e = it->second;
    // The key is a bare address, so the weak pointer must confirm that it is still the same mesh
    // and not a new one at an old address.
    if (e.data.lock() == mesh) {
      if (revision > e.revision) {
        e.gpu->Update(*mesh);
        e.revision = revision;
      }
      return e.gpu.get();
    }
    meshes_.erase(it);  // the address was reused by new data
  }
  auto& e = meshes_[mesh.get()];
  e.data = mesh;
  e.revision = revision;
  e.gpu = std::make_unique<GpuMesh>(*mesh);
  return e.gpu.get();
}

// The cache holds only weak references, so it never keeps mesh data alive; the GL copy stays until
// this runs. Erasing deletes GL names, so the context must be current.
void GpuResources::PurgeMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.data.expired())
      it = meshes_.erase(it);
    else
      ++it;
  }
}

void GpuResources::UploadInstances(const InstanceData* data, size_t count) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(InstanceData)), data, GL_STREAM_DRAW);
}

void GpuResources::BindInstances(size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const GLsizei stride = sizeof(InstanceData);
  const size_t base = first * sizeof(InstanceData);
  for (GLuint col = 0; col < 4; ++col)
    glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, model) + col * sizeof(Vec4)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
}

// count is in vertices, three per triangle. Needs a live context, which is used without a null
// check.
void GpuResources::DrawStream(const StreamVertex* verts, size_t count) {
  if (count == 0) return;
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(StreamVertex)), verts, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
  GraphicsContext::Current()->CountDrawCall();
}

// Each vertex must be eight tightly packed floats, 32 bytes, because verts is untyped and the size
// is worked out from count alone.
void GpuResources::DrawStream2D(const void* verts, size_t count) {
  if (count == 0) return;
  glBindVertexArray(stream2dVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 8 * sizeof(float)), verts, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
  GraphicsContext::Current()->CountDrawCall();
}

void GpuResources::DrawFullScreen() {
  // Core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  GraphicsContext::Current()->CountDrawCall();
}

}  // namespace engine
