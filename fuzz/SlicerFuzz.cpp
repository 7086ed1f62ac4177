// Fuzz target of the mesh cutter: random meshes and planes, built from the
// input bytes in three ways, must never crash, hang or make NaN.
//
//   mode 0: a solid of voxels on a 3×3×3 grid cut by a plane of small whole
//           numbers, so the plane keeps hitting vertices, edges and faces; the
//           parts must be closed and their volumes must add up;
//   mode 1: a sphere or torus cut by a plane of raw float bits (NaN, infinity,
//           huge and tiny values included); a cut must be closed and add up;
//   mode 2: a soup of raw points (any bits) and indices (some out of range).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/slicer/MeshCutter.h"
#include "tests/engine/slicer/MeshShapes.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int8_t Signed() { return static_cast<int8_t>(Byte()); }
  float Float() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte()) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "SlicerFuzz: %s\n", what);
  std::abort();
}

void CheckOutput(const engine::MeshCut& cut) {
  for (const engine::MeshData* m : {&cut.positive, &cut.negative}) {
    if (!slicer_test::AllFinite(*m)) Fail("non-finite output or attribute lists of the wrong length");
    if (!slicer_test::IndicesValid(*m)) Fail("index out of range");
  }
  if (!cut.cut && (!cut.positive.positions.empty() || !cut.negative.positions.empty()))
    Fail("no cut but parts");
}

void CheckSolid(const engine::MeshData& mesh, const engine::MeshCut& cut) {
  if (!cut.cut) return;
  const double v = slicer_test::Volume(mesh);
  const double vp = slicer_test::Volume(cut.positive), vn = slicer_test::Volume(cut.negative);
  if (std::fabs(vp + vn - v) > 1e-4 * std::fabs(v)) Fail("part volumes do not add up");
  if (vp < -1e-6 * v || vn < -1e-6 * v) Fail("a part is inside out");
  if (!slicer_test::ClosedProblems(cut.positive, true).empty()) Fail("positive part not closed");
  if (!slicer_test::ClosedProblems(cut.negative, true).empty()) Fail("negative part not closed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  engine::MeshCutter cutter;
  engine::MeshCut cut;
  switch (in.Byte() % 3) {
    case 0: {
      uint32_t mask = 0;
      for (int i = 0; i < 4; ++i) mask |= static_cast<uint32_t>(in.Byte()) << (8 * i);
      mask &= (1u << 27) - 1;
      const engine::MeshData mesh = slicer_test::Voxels(mask);
      for (int k = 0; k < 4 && in.at < in.size; ++k) {
        const engine::Vec3 n{float(in.Signed() % 4), float(in.Signed() % 4), float(in.Signed() % 4)};
        const float d = float(in.Signed() % 16) * 0.25f;
        const engine::SlicePlane plane{n, d};  // not normalised: the cutter must cope
        cutter.Cut(mesh, plane, cut);
        CheckOutput(cut);
        CheckSolid(mesh, cut);
      }
      break;
    }
    case 1: {
      const engine::MeshData mesh =
          in.Byte() % 2 ? slicer_test::Sphere(1.0f, 6, 9) : slicer_test::Torus(1.0f, 0.4f, 12, 6);
      engine::SlicePlane plane;
      if (in.Byte() % 2) {
        plane = engine::SlicePlane{engine::Vec3{in.Float(), in.Float(), in.Float()}, in.Float()};
      } else {
        plane =
            engine::SlicePlane{engine::Vec3{in.Signed() / 37.0f, in.Signed() / 37.0f, in.Signed() / 37.0f},
                               in.Signed() / 100.0f};
      }
      cutter.Cut(mesh, plane, cut);
      CheckOutput(cut);
      CheckSolid(mesh, cut);
      break;
    }
    default: {
      engine::MeshData mesh;
      const int points = 3 + in.Byte() % 24;
      const bool grid = in.Byte() % 2;
      for (int i = 0; i < points; ++i) {
        const engine::Vec3 p =
            grid ? engine::Vec3{float(in.Signed() % 3), float(in.Signed() % 3), float(in.Signed() % 3)}
                 : engine::Vec3{in.Float(), in.Float(), in.Float()};
        mesh.positions.push_back(p);
        mesh.normals.push_back(engine::Vec3{in.Float(), 0.0f, 1.0f});
        mesh.uvs.push_back(engine::Vec2{in.Float(), 0.5f});
      }
      if (in.Byte() % 4 == 0) mesh.normals.pop_back();  // attribute lists of the wrong length
      mesh.submeshes.resize(1 + in.Byte() % 2);
      const int indices = in.Byte() % 64;
      for (int i = 0; i < indices; ++i)
        mesh.submeshes[static_cast<size_t>(i) % mesh.submeshes.size()].push_back(in.Byte() % (points + 2));
      const engine::SlicePlane plane = engine::SlicePlane::FromPointNormal(
          engine::Vec3{float(in.Signed() % 3) * 0.5f, 0.0f, 0.0f},
          engine::Vec3{float(in.Signed() % 3), 1.0f, float(in.Signed() % 3)});
      engine::CutOptions options;
      options.capSubmesh = in.Signed() % 4;
      options.capUvScale = in.Float();
      cutter.Cut(mesh, plane, cut, options);
      CheckOutput(cut);
      break;
    }
  }
  return 0;
}
