#pragma once
// Process-wide caches that an input can add to: unknown material, texture,
// mesh and animator names are remembered (so that each warns once), and a
// runtime keeps its templates. A target forgets them after every input, so
// that each input runs as on a fresh start, memory stays flat over a long
// campaign, and a crash replays from its own bytes alone.
#include "engine/anim/AnimatorController.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/TextureLibrary.h"

namespace fuzz {

inline void ForgetCaches() {
  engine::MaterialLibrary::Clear();
  engine::TextureLibrary::Clear();
  engine::MeshLibrary::Clear();
  engine::anim::AnimatorController::ClearCache();
}

}  // namespace fuzz
