/*
 * Numbers objects and flags their death.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
uint64_t g_nextId = 1;
}
Object::Object() : life_(std::make_shared<LifeFlag>()), id_(g_nextId++) {}
// Handles share this flag and may outlive the object.
Object::~Object() { life_->alive = false; }
}  // namespace engine
