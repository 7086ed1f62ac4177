/*
 * Packs a mesh's separate arrays into one interleaved vertex buffer and one index buffer, with a
 * range per sub-mesh for drawing. The constructor records the vertex layout in a vertex array
 * object, then hands over to Update, which also serves later changes. Both need the context
 * current and leave no vertex array bound.
 */
#include "engine/render/GpuMesh.h"

#include <epoxy/gl.h>

#include "engine/core/MeshData.h"

namespace engine {
namespace {
// Writes eight floats per vertex, so vertex 2 starts at float 16. Positions set the count; where
// normals or UVs run short, an up normal or a zero UV fills in.
void Interleave(const MeshData& mesh, std::vector<float>& out) {
  const size_t n = mesh.positions.size();
  out.resize(n * 8);
  for (size_t i = 0; i < n; ++i) {
    float* v = &out[i * 8];
    const Vec3& p = mesh.positions[i];
    Vec3 nrm = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
    Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f);
    v[0] = p.x, v[1] = p.y, v[2] = p.z;
    v[3] = nrm.x, v[4] = nrm.y, v[5] = nrm.z;
    v[6] = uv.x, v[7] = uv.y;
  }
}
}  // namespace

GpuMesh::GpuMesh(const MeshData& mesh) {
  GLuint names[2];
  glGenVertexArrays(1, names);
  vao_ = names[0];
  glGenBuffers(2, names);
  vbo_ = names[0];
  ibo_ = names[1];
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  // Per-instance model matrix (3..6) and colour (7) come from the shared instance buffer at draw time.
  for (GLuint a = 3; a <= 7; ++a) {
    // Divisor 1 advances these once per instance. They have no pointer yet:
    // GpuResources::BindInstances must set it before a draw.
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  Update(mesh);
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  GLuint buffers[2] = {vbo_, ibo_};
  glDeleteBuffers(2, buffers);
  GLuint vao = vao_;
  glDeleteVertexArrays(1, &vao);
}

void GpuMesh::Update(const MeshData& mesh) {
  std::vector<float> verts;
  Interleave(mesh, verts);
  std::vector<uint32_t> indices;
  ranges_.clear();
  const uint32_t vcount = static_cast<uint32_t>(mesh.positions.size());
  for (const auto& sub : mesh.submeshes) {
    Range r{static_cast<uint32_t>(indices.size()), 0};
    for (uint32_t i : sub)
      if (i < vcount) indices.push_back(i);  // an index past the vertices would read garbage
    r.count = static_cast<uint32_t>(indices.size()) - r.first;
    // Keeps whole triangles only: five indices give 5 - 5 % 3 = 3, and the resize below drops the
    // other two so the next range starts right after.
    r.count -= r.count % 3;
    indices.resize(r.first + r.count);
    ranges_.push_back(r);
  }
  // The index buffer binding belongs to the vertex array, so this bind must come before the
  // element buffer uploads below.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  if (verts.size() == vertexCount_ * 8 && vertexCount_ > 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data());
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(),
                 GL_DYNAMIC_DRAW);
  }
  vertexCount_ = mesh.positions.size();
  if (indices.size() != indexCount_) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  } else if (!indices.empty()) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                    indices.data());
  }
  indexCount_ = indices.size();
  glBindVertexArray(0);
}

void GpuMesh::Bind() const { glBindVertexArray(vao_); }

}  // namespace engine
