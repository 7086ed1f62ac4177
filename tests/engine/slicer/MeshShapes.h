#pragma once
// Closed test meshes (with UV and normal seams, like real art) and the checks
// the slicer tests share: volume, closedness by position, NaN scan.
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/MeshData.h"

namespace slicer_test {

using engine::MeshData;
using engine::Vec2;
using engine::Vec3;

inline void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, size_t submesh = 0) {
  // Counter-clockwise seen from outside; one flat normal, its own four vertices.
  const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (Vec3 p : {a, b, c, d}) m.positions.push_back(p);
  for (int i = 0; i < 4; ++i) m.normals.push_back(n);
  for (Vec2 uv : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) m.uvs.push_back(uv);
  if (m.submeshes.size() <= submesh) m.submeshes.resize(submesh + 1);
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.submeshes[submesh].push_back(base + i);
}

/// Axis-aligned box, 24 vertices (flat faces); each face in its own sub-mesh when asked.
inline MeshData Box(Vec3 lo = Vec3{-1.0f}, Vec3 hi = Vec3{1.0f}, bool facePerSubmesh = false) {
  MeshData m;
  m.submeshes.resize(1);
  const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  for (int f = 0; f < 6; ++f)
    AddQuad(m, p[faces[f][0]], p[faces[f][1]], p[faces[f][2]], p[faces[f][3]],
            facePerSubmesh ? size_t(f) : 0);
  return m;
}

/// Appends `b` to `a` (sub-mesh by sub-mesh).
inline void Append(MeshData& a, const MeshData& b) {
  const auto base = static_cast<uint32_t>(a.positions.size());
  a.positions.insert(a.positions.end(), b.positions.begin(), b.positions.end());
  a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
  a.uvs.insert(a.uvs.end(), b.uvs.begin(), b.uvs.end());
  if (a.submeshes.size() < b.submeshes.size()) a.submeshes.resize(b.submeshes.size());
  for (size_t s = 0; s < b.submeshes.size(); ++s)
    for (uint32_t i : b.submeshes[s]) a.submeshes[s].push_back(base + i);
}

/// UV sphere with a UV seam and pole vertices per segment; no degenerate triangles.
inline MeshData Sphere(float radius, int rings, int segments, Vec3 centre = Vec3{0.0f}) {
  MeshData m;
  m.submeshes.resize(1);
  for (int r = 0; r <= rings; ++r) {
    const float theta = engine::math::kPi * float(r) / float(rings);
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2.0f * engine::math::kPi * float(s) / float(segments);
      Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      if (r == 0) n = Vec3{0, 1, 0};
      if (r == rings) n = Vec3{0, -1, 0};
      if (s == segments) {  // the seam column: bit-identical to column 0
        const size_t first = static_cast<size_t>(r * (segments + 1));
        n = m.normals[first];
      }
      m.positions.push_back(centre + n * radius);
      m.normals.push_back(n);
      m.uvs.push_back(Vec2{float(s) / float(segments), float(r) / float(rings)});
    }
  }
  auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      // Outward: seen from outside, (a, b, c) must turn counter-clockwise.
      if (r != 0) m.submeshes[0].insert(m.submeshes[0].end(), {a, b, d});
      if (r != rings - 1) m.submeshes[0].insert(m.submeshes[0].end(), {b, c, d});
    }
  }
  return m;
}

/// Torus around the Y axis (ring radius R, tube radius r) with seams in both directions.
inline MeshData Torus(float R, float r, int major, int minor) {
  MeshData m;
  m.submeshes.resize(1);
  for (int i = 0; i <= major; ++i) {
    const float u = 2.0f * engine::math::kPi * float(i % major) / float(major);
    for (int j = 0; j <= minor; ++j) {
      const float v = 2.0f * engine::math::kPi * float(j % minor) / float(minor);
      const Vec3 dir{std::cos(u), 0.0f, std::sin(u)};
      const Vec3 n = dir * std::cos(v) + Vec3{0, 1, 0} * std::sin(v);
      m.positions.push_back(dir * R + n * r);
      m.normals.push_back(n);
      m.uvs.push_back(Vec2{float(i) / float(major), float(j) / float(minor)});
    }
  }
  auto at = [&](int i, int j) { return static_cast<uint32_t>(i * (minor + 1) + j); };
  for (int i = 0; i < major; ++i) {
    for (int j = 0; j < minor; ++j) {
      const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      m.submeshes[0].insert(m.submeshes[0].end(), {a, d, c, a, c, b});
    }
  }
  return m;
}

/// An L-shaped prism: profile (0,0) (2,0) (2,1) (1,1) (1,2) (0,2) in XY, z from 0 to depth. Volume 3 × depth.
inline MeshData LShape(float depth = 1.0f) {
  MeshData m;
  const Vec2 prof[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  for (int i = 0; i < 6; ++i) {
    const Vec2 a = prof[i], b = prof[(i + 1) % 6];
    AddQuad(m, Vec3{a, 0}, Vec3{b, 0}, Vec3{b, depth}, Vec3{a, depth});
  }
  // End faces, a conforming triangulation of the L (back face at z = 0 looks along −z).
  const int tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 5}, {3, 4, 5}};
  for (float z : {0.0f, depth}) {
    const Vec3 n{0, 0, z == 0.0f ? -1.0f : 1.0f};
    const auto base = static_cast<uint32_t>(m.positions.size());
    for (const Vec2& p : prof) {
      m.positions.push_back(Vec3{p, z});
      m.normals.push_back(n);
      m.uvs.push_back(p);
    }
    for (auto& t : tris) {
      if (z == 0.0f) {
        m.submeshes[0].insert(m.submeshes[0].end(),
                              {base + uint32_t(t[0]), base + uint32_t(t[2]), base + uint32_t(t[1])});
      } else {
        m.submeshes[0].insert(m.submeshes[0].end(),
                              {base + uint32_t(t[0]), base + uint32_t(t[1]), base + uint32_t(t[2])});
      }
    }
  }
  return m;
}

/// A square tube along Y: outer half-size `a`, inner half-size `b`, from y = 0 to 1. Volume 4(a² − b²).
inline MeshData SquareTube(float a, float b) {
  MeshData m;
  auto ring = [](float h, float y) {
    return std::vector<Vec3>{{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}};
  };
  const auto o0 = ring(a, 0), o1 = ring(a, 1), i0 = ring(b, 0), i1 = ring(b, 1);
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    AddQuad(m, o0[k], o1[k], o1[n], o0[n]);  // outer wall, looking out
    AddQuad(m, i0[n], i1[n], i1[k], i0[k]);  // inner wall, looking in
    AddQuad(m, o1[k], i1[k], i1[n], o1[n]);  // top rim
    AddQuad(m, o0[n], i0[n], i0[k], o0[k]);  // bottom rim
  }
  return m;
}

/// The surface of a solid of unit voxels on a 3×3×3 grid (bit x + 3y + 9z of `mask`).
/// Voxels that touch along an edge or a corner make pinched (non-manifold) solids.
inline MeshData Voxels(uint32_t mask) {
  MeshData m;
  m.submeshes.resize(1);
  auto filled = [&](int x, int y, int z) {
    if (x < 0 || y < 0 || z < 0 || x > 2 || y > 2 || z > 2) return false;
    return ((mask >> (x + 3 * y + 9 * z)) & 1u) != 0;
  };
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        if (!filled(x, y, z)) continue;
        const Vec3 lo{float(x), float(y), float(z)};
        for (int a = 0; a < 3; ++a)
          for (int dir = -1; dir <= 1; dir += 2) {
            const int nx = x + (a == 0 ? dir : 0), ny = y + (a == 1 ? dir : 0), nz = z + (a == 2 ? dir : 0);
            if (filled(nx, ny, nz)) continue;
            const Vec3 n = axes[a] * float(dir);
            const Vec3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            const Vec3 c = lo + Vec3{0.5f} + n * 0.5f;
            // Corners counter-clockwise seen along n.
            const Vec3 su = dir > 0 ? u : w, sw = dir > 0 ? w : u;
            AddQuad(m, c - su * 0.5f - sw * 0.5f, c + su * 0.5f - sw * 0.5f, c + su * 0.5f + sw * 0.5f,
                    c - su * 0.5f + sw * 0.5f);
          }
      }
  return m;
}

inline double Volume(const MeshData& m) {
  double v = 0;
  for (const auto& s : m.submeshes)
    for (size_t t = 0; t + 2 < s.size(); t += 3) {
      const glm::dvec3 a(m.positions[s[t]]), b(m.positions[s[t + 1]]), c(m.positions[s[t + 2]]);
      v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
  return v;
}

/// Empty when every edge (points identified by exact position) is shared by
/// exactly two triangles running it in opposite directions; otherwise a description.
/// With `allowPinch`, an edge may have more triangles as long as as many run
/// it one way as the other (a solid touching itself along an edge).
inline std::string ClosedProblems(const MeshData& m, bool allowPinch = false) {
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> ids;
  auto id = [&](const Vec3& p) {
    auto key = std::make_tuple(std::bit_cast<uint32_t>(p.x + 0.0f), std::bit_cast<uint32_t>(p.y + 0.0f),
                               std::bit_cast<uint32_t>(p.z + 0.0f));
    return ids.emplace(key, static_cast<uint32_t>(ids.size())).first->second;
  };
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  std::string problems;
  for (const auto& s : m.submeshes)
    for (size_t t = 0; t + 2 < s.size(); t += 3) {
      const uint32_t v[3] = {id(m.positions[s[t]]), id(m.positions[s[t + 1]]), id(m.positions[s[t + 2]])};
      for (int e = 0; e < 3; ++e) {
        const uint32_t a = v[e], b = v[(e + 1) % 3];
        if (a == b) {
          problems += "degenerate edge; ";
          continue;
        }
        ++directed[{a, b}];
      }
    }
  int bad = 0;
  for (const auto& [e, count] : directed) {
    const auto it = directed.find({e.second, e.first});
    const int back = it == directed.end() ? 0 : it->second;
    if (allowPinch ? count != back : (count != 1 || back != 1)) ++bad;
  }
  if (bad) problems += std::to_string(bad) + " edges not shared by exactly two opposite triangles";
  return problems;
}

/// A copy in which points closer than `tolerance` (in every axis) take the
/// position of the first of them: hairline cracks of the input close.
inline MeshData Welded(const MeshData& m, float tolerance) {
  MeshData out = m;
  std::vector<size_t> reps;
  for (auto& p : out.positions) {
    bool found = false;
    for (size_t r : reps) {
      const Vec3 d = glm::abs(out.positions[r] - p);
      if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) {
        p = out.positions[r];
        found = true;
        break;
      }
    }
    if (!found) reps.push_back(static_cast<size_t>(&p - out.positions.data()));
  }
  return out;
}

inline bool AllFinite(const MeshData& m) {
  for (auto& p : m.positions)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  for (auto& p : m.normals)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  for (auto& p : m.uvs)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return m.normals.size() == m.positions.size() && m.uvs.size() == m.positions.size();
}

inline bool IndicesValid(const MeshData& m) {
  for (auto& s : m.submeshes) {
    if (s.size() % 3) return false;
    for (uint32_t i : s)
      if (i >= m.positions.size()) return false;
  }
  return true;
}

}  // namespace slicer_test
