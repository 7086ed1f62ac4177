/*
 * Builds each primitive by appending vertices and triangles to a mesh that starts with one empty
 * submesh. Round shapes sweep a profile or ring about the Y axis, and flat ones are made of quads
 * or a fan. Callers pass the direction a triangle should face and AddTriangle settles the winding,
 * so corner order matters only for going round a quad. Vertices are repeated at texture seams and
 * hard edges, where one position needs two UVs or normals. Segment and ring counts are divisors
 * and must be above zero; only Plane clamps its own.
 */
#include "engine/render/MeshBuilder.h"

#include <cmath>

namespace engine {
namespace {
constexpr float kTau = 2.0f * math::kPi;

// Grows the three arrays together so that one index serves them all.
uint32_t AddVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// Adds triangle a, b, c, flipped if needed so that it faces along `outward`.
void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  auto& idx = m.submeshes[0];
  const Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  // For a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0); with `outward` up the
  // dot product is -1, so b and c are swapped. The vertices must already be in the mesh.
  if (glm::dot(n, outward) < 0) std::swap(b, c);
  idx.insert(idx.end(), {a, b, c});
}

// The corners must follow the outline, in either direction, because the quad is split along a–c.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
  AddTriangle(m, a, b, c, outward);
  AddTriangle(m, a, c, d, outward);
}

// AddTriangle writes to submesh 0, so it has to exist before the first triangle.
MeshData Empty() {
  MeshData m;
  m.submeshes.resize(1);
  return m;
}

// A surface of revolution about Y from a profile of (radius, y) points, bottom to top.
void Revolve(MeshData& m, const std::vector<Vec2>& profile, int segments) {
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  const int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    // Normal of the profile at this row from its neighbours.
    Vec2 prev = profile[std::max(r - 1, 0)], next = profile[std::min(r + 1, rows - 1)];
    Vec2 tangent = next - prev;
    // Turns the tangent a quarter turn clockwise. A straight wall going up has tangent (0, 1) and
    // gets (1, 0), away from the axis; a profile listed top to bottom would get inward normals.
    // Coinciding neighbours fall back to straight out.
    Vec2 n2 = glm::length(tangent) > 1e-6f ? glm::normalize(Vec2(tangent.y, -tangent.x)) : Vec2(1, 0);
    // The last column repeats the first position with u = 1 instead of 0, so the texture does not
    // run backwards across the seam. 12 segments make 13 vertices a row.
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      Vec3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
      Vec3 n(n2.x * ca, n2.y, n2.x * sa);
      AddVertex(m, p, glm::normalize(n),
                Vec2(static_cast<float>(s) / segments, static_cast<float>(r) / (rows - 1)));
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // With 12 segments and base 0, the cell r = 1, s = 2 has a = 15, b = 16, c = 29 and d = 28.
      uint32_t a = base + r * stride + s, b = a + 1, c = a + stride + 1, d = a + stride;
      // Skip the degenerate triangles at poles (radius 0 rows).
      Vec3 out = glm::normalize(m.normals[a] + m.normals[c]);
      // On a pole in row r, a and b coincide and only a, c, d has area; on a pole in row r + 1, c
      // and d coincide and only a, b, c does.
      if (profile[r].x > 1e-6f) AddTriangle(m, a, b, c, out);
      if (profile[r + 1].x > 1e-6f) AddTriangle(m, a, c, d, out);
    }
}

// The rim gets its own vertices with a flat normal, so a cap meets the side of a solid in a hard
// edge.
void Cap(MeshData& m, float radius, float y, int segments, bool up) {
  const Vec3 n(0, up ? 1.0f : -1.0f, 0);
  uint32_t centre = AddVertex(m, Vec3(0, y, 0), n, Vec2(0.5f));
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    AddVertex(m, Vec3(radius * std::cos(a), y, radius * std::sin(a)), n,
              Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int s = 0; s < segments; ++s) AddTriangle(m, centre, first + s, first + s + 1, n);
}
}  // namespace

MeshData MeshBuilder::Box(Vec3 size) {
  MeshData m = Empty();
  const Vec3 h = size * 0.5f;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face.
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // u is never parallel to n, so the cross product always gives the second axis of the face.
    Vec3 v = glm::cross(n, u);
    uint32_t i[4];
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
      // The sum has 1 or -1 in each component, and h scales it to a corner. For size (2, 4, 6),
      // the +X face and corner (-1, -1), it is (1, -1, -1) * (1, 2, 3) = (1, -2, -3).
      Vec3 p = (n + u * corners[k].x + v * corners[k].y) * h;
      i[k] = AddVertex(m, p, n, corners[k] * 0.5f + 0.5f);
    }
    AddQuad(m, i[0], i[1], i[2], i[3], n);
  }
  return m;
}

MeshData MeshBuilder::Sphere(float radius, int segments, int rings) {
  MeshData m = Empty();
  std::vector<Vec2> profile;
  for (int r = 0; r <= rings; ++r) {
    float a = -math::kPi / 2 + math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    // The pole radius is set to exactly 0, because the cosine of a rounded angle could leave a
    // small radius that Revolve would not see as a pole.
    profile.emplace_back(r == 0 || r == rings ? 0.0f : radius * std::cos(a), radius * std::sin(a));
  }
  // Revolve only estimates normals from neighbouring rows. On a sphere about the origin the
  // position gives the exact direction, so all of them are overwritten below.
  Revolve(m, profile, segments);
  // Pole normals point straight out.
  for (size_t i = 0; i < m.positions.size(); ++i) m.normals[i] = glm::normalize(m.positions[i]);
  return m;
}

MeshData MeshBuilder::Cylinder(float radius, float height, int segments) {
  MeshData m = Empty();
  const float h = height * 0.5f;
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int row = 0; row < 2; ++row)
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 n(std::cos(a), 0, std::sin(a));
      AddVertex(m, Vec3(radius * n.x, row ? h : -h, radius * n.z), n,
                Vec2(static_cast<float>(s) / segments, row));
    }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int s = 0; s < segments; ++s) {
    uint32_t a = base + s, b = a + 1, c = a + stride + 1, d = a + stride;
    // The sum of the two edge normals points out through the middle of the face, which is enough
    // to settle the winding.
    AddQuad(m, a, b, c, d, glm::normalize(m.normals[a] + m.normals[b]));
  }
  Cap(m, radius, h, segments, true);
  Cap(m, radius, -h, segments, false);
  return m;
}

MeshData MeshBuilder::Capsule(float radius, float height, int segments, int capRings) {
  MeshData m = Empty();
  // Half the length of the straight part: 2 * 0.5 - 0.5 = 0.5 by default. A height below the
  // diameter gives 0, so the result is a full sphere, taller than asked.
  const float body = std::max(0.0f, height * 0.5f - radius);
  std::vector<Vec2> profile;
  for (int r = 0; r <= capRings; ++r) {
    float a = -math::kPi / 2 + (math::kPi / 2) * static_cast<float>(r) / static_cast<float>(capRings);
    profile.emplace_back(r == 0 ? 0.0f : radius * std::cos(a), -body + radius * std::sin(a));
  }
  // Both loops include their widest ring, at -body and at +body, and the strip between those two
  // rows forms the straight wall.
  for (int r = 0; r <= capRings; ++r) {
    float a = (math::kPi / 2) * static_cast<float>(r) / static_cast<float>(capRings);
    profile.emplace_back(r == capRings ? 0.0f : radius * std::cos(a), body + radius * std::sin(a));
  }
  Revolve(m, profile, segments);
  return m;
}

MeshData MeshBuilder::Plane(float size, int cells) {
  MeshData m = Empty();
  cells = std::max(cells, 1);
  const Vec3 n(0, 1, 0);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
      AddVertex(m, Vec3((u - 0.5f) * size, 0, (v - 0.5f) * size), n, Vec2(u, v));
    }
  const uint32_t stride = static_cast<uint32_t>(cells + 1);
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t a = z * stride + x;
      AddQuad(m, a, a + 1, a + stride + 1, a + stride, n);
    }
  return m;
}

MeshData MeshBuilder::Quad(float size) {
  MeshData m = Empty();
  const Vec3 n(0, 0, -1);
  const float h = size * 0.5f;
  uint32_t a = AddVertex(m, Vec3(-h, -h, 0), n, Vec2(0, 0));
  uint32_t b = AddVertex(m, Vec3(h, -h, 0), n, Vec2(1, 0));
  uint32_t c = AddVertex(m, Vec3(h, h, 0), n, Vec2(1, 1));
  uint32_t d = AddVertex(m, Vec3(-h, h, 0), n, Vec2(0, 1));
  // In this order the corners face +Z, so AddTriangle flips both triangles to match the normal.
  AddQuad(m, a, b, c, d, n);
  return m;
}

MeshData MeshBuilder::Disc(float radius, int segments) {
  MeshData m = Empty();
  Cap(m, radius, 0, segments, true);
  return m;
}

MeshData MeshBuilder::Cone(float radius, float height, int segments) {
  MeshData m = Empty();
  // Makes the normal perpendicular to the side: the edge (-radius, height) dotted with (1, radius
  // / height) is 0. The height must not be zero.
  const float slope = radius / height;
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    Vec3 n = glm::normalize(Vec3(std::cos(a), slope, std::sin(a)));
    AddVertex(m, Vec3(radius * std::cos(a), 0, radius * std::sin(a)), n,
              Vec2(static_cast<float>(s) / segments, 0));
    // The tip is repeated for each column, since every column needs its own normal and u there.
    AddVertex(m, Vec3(0, height, 0), n, Vec2(static_cast<float>(s) / segments, 1));
  }
  for (int s = 0; s < segments; ++s) {
    // Base and tip vertices alternate, so a column takes two indices: s = 3 gives a = 6, tip = 7,
    // b = 8.
    uint32_t a = base + 2 * s, tip = a + 1, b = a + 2;
    AddTriangle(m, a, b, tip, m.normals[a] + m.normals[b]);
  }
  Cap(m, radius, 0, segments, false);
  return m;
}

// Names are case-sensitive, and `out` is left untouched when none matches.
bool MeshBuilder::ByName(std::string_view name, MeshData& out) {
  if (name == "Box" || name == "Cube")
    out = Box();
  else if (name == "Sphere")
    out = Sphere();
  else if (name == "Cylinder")
    out = Cylinder();
  else if (name == "Capsule")
    out = Capsule();
  else if (name == "Plane")
    out = Plane();
  else if (name == "Quad")
    out = Quad();
  else if (name == "Disc")
    out = Disc();
  else if (name == "Cone")
    out = Cone();
  else
    return false;
  return true;
}

void MeshBuilder::RecalculateNormals(MeshData& mesh) {
  mesh.normals.assign(mesh.positions.size(), Vec3(0.0f));
  const size_t n = mesh.positions.size();
  for (auto& sub : mesh.submeshes)
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
      if (a >= n || b >= n || c >= n) continue;
      // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
      // larger triangles count for more in the sum.
      Vec3 f = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
      mesh.normals[a] += f, mesh.normals[b] += f, mesh.normals[c] += f;
    }
  // A vertex with no triangles, or whose triangles cancel out, has no direction to normalise and
  // gets straight up instead of NaN.
  for (auto& v : mesh.normals) v = glm::length(v) > 1e-12f ? glm::normalize(v) : Vec3(0, 1, 0);
}

}  // namespace engine
