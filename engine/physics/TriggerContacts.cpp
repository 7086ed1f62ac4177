// Trigger contacts: after each step the touching pairs with a trigger are
// compared with the last step's, and enter, stay and exit go to the
// behaviours of each collider's object and of its rigid body's object.
#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

void PhysicsWorld::Impl::CollectContacts() {
  found.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    // Most manifolds are between solids, which answer contacts: a trigger
    // never does, so those are passed over without reaching their tags.
    if (m->getBody0()->hasContactResponse() && m->getBody1()->hasContactResponse()) continue;
    const ObjectTag* ta = TagOf(m->getBody0());
    const ObjectTag* tb = TagOf(m->getBody1());
    if (!ta || !tb || (ta->role != Role::Trigger && tb->role != Role::Trigger)) continue;
    const ColliderBinding* a = ta->collider;
    const ColliderBinding* b = tb->collider;
    if (!a || !b || !a->collider || !b->collider) continue;
    bool touching = false;
    for (int p = 0; p < m->getNumContacts() && !touching; ++p)
      touching = m->getContactPoint(p).getDistance() <= 0;
    if (touching) found.push_back(MakeRecord(*a, *b));
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

const std::vector<Behaviour*>& PhysicsWorld::Impl::Receivers(ReceiverCache& cache,
                                                             const GameObject* go) const {
  const uint64_t epoch = runtime.BehaviourEpoch();
  if (cache.object == go && cache.epoch == epoch) return cache.behaviours;
  cache.epoch = epoch;
  uint64_t sig = 1469598103934665603ull ^ go->components().size();
  for (auto& comp : go->components())
    sig = (sig ^ reinterpret_cast<uintptr_t>(comp.get())) * 1099511628211ull;
  if (cache.object != go || cache.signature != sig) {
    cache.object = go;
    cache.signature = sig;
    cache.behaviours.clear();
    for (auto& comp : go->components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) cache.behaviours.push_back(b);
  }
  return cache.behaviours;
}

// False once a callback replaced the scene: everything this step knew is gone.
bool PhysicsWorld::Impl::CallAll(ReceiverCache& cache, const GameObject* go, ContactEvent kind,
                                 Collider* other) {
  // From a copy: a callback may add or remove components, or unregister
  // the collider that owns the cache.
  const std::vector<Behaviour*>& receivers = Receivers(cache, go);
  if (receivers.empty()) return true;  // most contacts: props and ground have no behaviours
  calling = receivers;
  const int scene = runtime.SceneLoadCount();
  for (Behaviour* b : calling) {
    if (runtime.SceneLoadCount() != scene) return false;
    if (!b->IsAlive() || !b->IsActiveAndEnabled() || !other->binding_) continue;
    // A throwing callback is logged; the others of the step still hear
    // theirs, since the step's contacts are already taken as delivered.
    try {
      switch (kind) {
        case ContactEvent::Enter:
          b->OnTriggerEnter(other);
          break;
        case ContactEvent::Stay:
          b->OnTriggerStay(other);
          break;
        case ContactEvent::Exit:
          b->OnTriggerExit(other);
          break;
      }
    } catch (const std::exception& e) {
      Log::Error(fmt::format("A trigger callback of \"{}\" threw: {}", b->gameObject()->name(), e.what()));
    } catch (...) {
      Log::Error(
          fmt::format("A trigger callback of \"{}\" threw an unknown exception", b->gameObject()->name()));
    }
  }
  return runtime.SceneLoadCount() == scene;
}

// To the behaviours of `self`'s object and of its rigid body's object;
// false when the scene was replaced meanwhile.
bool PhysicsWorld::Impl::Deliver(ContactEvent kind, Collider* self, Collider* other) {
  ColliderBinding* cb = self->binding_;
  BodyBinding* bb = cb->body;
  GameObject* selfObject = cb->owner;
  GameObject* bodyObject = bb ? bb->owner : nullptr;
  if (!CallAll(cb->receivers, selfObject, kind, other)) return false;
  if (!bodyObject || bodyObject == selfObject || !self->binding_ || !bodyObject->IsAlive()) return true;
  // The body may have left during the first round.
  if (self->binding_->body != bb) return true;
  return CallAll(bb->receivers, bodyObject, kind, other);
}

void PhysicsWorld::Impl::Dispatch() {
  CollectContacts();
  events.clear();
  next.clear();
  size_t i = 0, j = 0;
  while (i < contacts.size() || j < found.size()) {
    if (j == found.size() || (i < contacts.size() && contacts[i] < found[j])) {
      events.push_back({ContactEvent::Exit, contacts[i].a, contacts[i].b});
      ++i;
    } else if (i == contacts.size() || found[j] < contacts[i]) {
      events.push_back({ContactEvent::Enter, found[j].a, found[j].b});
      next.push_back(found[j]);
      ++j;
    } else {
      events.push_back({ContactEvent::Stay, found[j].a, found[j].b});
      next.push_back(found[j]);
      ++i;
      ++j;
    }
  }
  contacts.swap(next);
  // Colliders unregistered by an earlier callback end their contacts
  // silently. Their memory lasts to the end of the frame, so the pointers
  // can still be asked, unless a callback replaced the scene at once: then
  // the rest of this step's events are dropped.
  for (size_t e = 0; e < events.size(); ++e) {
    const PendingEvent ev = events[e];
    if (!ev.a->binding_ || !ev.b->binding_) continue;
    if (!Deliver(ev.kind, ev.a, ev.b)) break;
    if (!ev.a->binding_ || !ev.b->binding_) continue;
    if (!Deliver(ev.kind, ev.b, ev.a)) break;
  }
}

void PhysicsWorld::Impl::DropContactsOf(const Collider* c) {
  std::erase_if(contacts, [c](const ContactRecord& r) { return r.a == c || r.b == c; });
}

}  // namespace engine
