// Trigger contacts: after each step the touching pairs with a trigger are
// compared with the last step's, and enter, stay and exit go to the
// behaviours of each collider's object and of its rigid body's object.
#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeQueries.h"

namespace engine {

using namespace physics_detail;

namespace {

class TriggerBoxes final : public btCollisionAlgorithm {
 public:
  explicit TriggerBoxes(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
  ~TriggerBoxes() override {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo&, btManifoldResult*) override {
    const auto* boxA = static_cast<const btBoxShape*>(a->getCollisionShape());
    const auto* boxB = static_cast<const btBoxShape*>(b->getCollisionShape());
    if (!BoxesTouch(a->getWorldTransform(), boxA->getHalfExtentsWithMargin(), b->getWorldTransform(),
                    boxB->getHalfExtentsWithMargin())) {
      if (manifold_ && manifold_->getNumContacts() > 0) manifold_->clearManifold();
      return;
    }
    if (!manifold_)
      manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    if (manifold_->getNumContacts() == 0)
      manifold_->addManifoldPoint(
          btManifoldPoint(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), 0.0f));
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }

  void getAllContactManifolds(btManifoldArray& out) override {
    if (manifold_) out.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
};

bool IsTrigger(const btCollisionObjectWrapper* w) {
  const ObjectTag* tag = TagOf(w->getCollisionObject());
  return tag && tag->role == Role::Trigger;
}

// The box is the object's own shape, not a child of a compound.
bool Whole(const btCollisionObjectWrapper* w) {
  return w->getCollisionShape() == w->getCollisionObject()->getCollisionShape();
}

}  // namespace

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
  if (AnswersNoContact(*b0, *b1)) {
    triggerIndex_.emplace(m, triggerManifolds_.size());
    triggerManifolds_.push_back(m);
  }
  return m;
}

void Dispatcher::releaseManifold(btPersistentManifold* manifold) {
  if (auto it = triggerIndex_.find(manifold); it != triggerIndex_.end()) {
    const size_t at = it->second;
    triggerIndex_.erase(it);
    if (at + 1 != triggerManifolds_.size()) {
      triggerManifolds_[at] = triggerManifolds_.back();
      triggerIndex_[triggerManifolds_[at]] = at;
    }
    triggerManifolds_.pop_back();
  }
  btCollisionDispatcher::releaseManifold(manifold);
}

btCollisionAlgorithm* TriggerBoxesCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
    const btCollisionObjectWrapper* b) {
  if (ci.m_manifold || !(IsTrigger(a) || IsTrigger(b)) || !Whole(a) || !Whole(b))
    return fallback->CreateCollisionAlgorithm(ci, a, b);
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerBoxes));
  return new (memory) TriggerBoxes(ci);
}

void PhysicsWorld::Impl::CollectContacts() {
  found.clear();
  if constexpr (kAssertsEnabled) {
    size_t expected = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      expected += AnswersNoContact(*m->getBody0(), *m->getBody1());
    }
    SAWDASH_ASSERT(expected == dispatcher.TriggerManifolds().size(),
                   "the list of trigger manifolds is out of step with the dispatcher's");
  }
  const std::vector<btPersistentManifold*>& manifolds = dispatcher.TriggerManifolds();
  const size_t n = manifolds.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 * kPrefetchAhead < n) PrefetchManifold(manifolds[i + 2 * kPrefetchAhead]);
    if (i + kPrefetchAhead < n) {
      Prefetch(manifolds[i + kPrefetchAhead]->getBody0());
      Prefetch(manifolds[i + kPrefetchAhead]->getBody1());
    }
    const btPersistentManifold* m = manifolds[i];
    const ObjectTag* ta = TagOf(m->getBody0());
    const ObjectTag* tb = TagOf(m->getBody1());
    if (!ta || !tb || (ta->role != Role::Trigger && tb->role != Role::Trigger)) continue;
    const ColliderBinding* a = ta->collider;
    const ColliderBinding* b = tb->collider;
    if (!a || !b || !a->collider || !b->collider) continue;
    bool touching = false;
    for (int p = 0; p < m->getNumContacts() && !touching; ++p)
      touching = m->getContactPoint(p).getDistance() <= 0;
    if (!touching) continue;
    found.push_back(MakeRecord(*a, *b));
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
      if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && b->TakesFrameCalls())
        cache.behaviours.push_back(b);
  }
  return cache.behaviours;
}

bool PhysicsWorld::Impl::Quiet(ColliderBinding& cb) const {
  if (!Receivers(cb.receivers, cb.owner).empty()) return false;
  return !cb.body || cb.body->owner == cb.owner || Receivers(cb.body->receivers, cb.body->owner).empty();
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
  // Whether a contact is heard is asked when it begins, and again only
  // once a behaviour joined or left somewhere or a collider changed body.
  const uint64_t epoch = runtime.BehaviourEpoch();
  auto hear = [&](ContactRecord& r) {
    r.quiet = Quiet(*r.a->binding_) && Quiet(*r.b->binding_);
    r.epoch = epoch;
    r.attachments = attachmentChanges;
  };
  size_t i = 0, j = 0;
  while (i < contacts.size() || j < found.size()) {
    if (j == found.size() || (i < contacts.size() && contacts[i] < found[j])) {
      events.push_back(
          {ContactEvent::Exit, contacts[i].a, contacts[i].b, contacts[i].quiet, contacts[i].epoch});
      ++i;
    } else if (i == contacts.size() || found[j] < contacts[i]) {
      hear(found[j]);
      events.push_back({ContactEvent::Enter, found[j].a, found[j].b, found[j].quiet, found[j].epoch});
      next.push_back(found[j]);
      ++j;
    } else {
      // The same pair as last step, with what it knew of being heard.
      ContactRecord r = contacts[i];
      if (r.epoch != epoch || r.attachments != attachmentChanges) hear(r);
      events.push_back({ContactEvent::Stay, r.a, r.b, r.quiet, r.epoch});
      next.push_back(r);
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
    // Nobody would hear it, unless a behaviour joined since it was found.
    if (ev.quiet && ev.epoch == runtime.BehaviourEpoch()) continue;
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
