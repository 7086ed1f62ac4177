#pragma once
// Instantiate: deep copy of an object tree. Every component is created anew
// by type name and its Fields are copied; references that point inside the
// copied tree are remapped to the copies, others are kept. Awake/OnEnable of
// the copies run after the whole tree exists (if it is active).
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

/// A copy at the original's local pose, under `parent` (or at the root).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
/// A copy at a world position and rotation, under `parent` (or at the root).
GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);

/// Copies designer fields from `src` to `dst` (same type), remapping refs through `remap`.
class Object;
void CopyFields(Component& src, Component& dst, Object* (*remap)(Object*, void*) = nullptr,
                void* ctx = nullptr);

}  // namespace engine
