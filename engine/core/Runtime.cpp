/*
 * Drives the scene: one Frame call runs input hooks, the clock, Start calls, Update, routines,
 * LateUpdate, fixed steps, render hooks and the end-of-frame work, in that order. Game callbacks
 * can add, disable or destroy objects along the way, so behaviours and routines are walked by
 * index, removed behaviours are blanked rather than erased, and dead objects move to a graveyard.
 * EndFrame carries out queued destruction and scene loads, then ReleaseGraveyard compacts the
 * lists and frees memory once inFrame_ is false. Routines live in their own list, tied to an
 * owning behaviour, and end when it is disabled.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <exception>

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;
constexpr int kAsyncLoadFrames = 3;

// Exceptions never cross the frame loop: one thrown by a behaviour's call is
// logged, naming the call and the object, and the frame goes on (the other
// behaviours still get theirs).
template <class F>
void Guarded(const char* call, const Behaviour* b, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(
        fmt::format("{} of \"{}\" ({}) threw: {}", call, b->gameObject()->name(), b->TypeName(), e.what()));
  } catch (...) {
    Log::Error(fmt::format("{} of \"{}\" ({}) threw an unknown exception", call, b->gameObject()->name(),
                           b->TypeName()));
  }
}

// Visits a parent before its children. The snapshot is taken after f(go), so children that f adds
// to go are visited too, and one that died meanwhile is skipped.
template <class F>
void ForSubtree(GameObject* go, F&& f) {
  f(go);
  // Children may be re-parented by callbacks; walk a snapshot.
  std::vector<Transform*> kids = go->transform()->children();
  for (Transform* c : kids)
    if (c->IsAlive()) ForSubtree(c->gameObject(), f);
}
}  // namespace

Runtime::Runtime()
    : active_(std::make_unique<Scene>(SceneKind::Active, "Untitled", -1)),
      persistent_(std::make_unique<Scene>(SceneKind::Persistent, "DontDestroyOnLoad", -1)),
      templates_(std::make_unique<Scene>(SceneKind::Templates, "Templates", -1)) {
  // Runtimes nest: the newest is current, and its destructor puts the previous one back.
  previous_ = g_current;
  g_current = this;
}

Runtime::~Runtime() {
  // Runs while g_current still points here, so OnDestroy callbacks can use Runtime::Current().
  Shutdown();
  // Module systems go last, newest first: components talked to them while dying.
  systems_.clear();
  while (!systemOrder_.empty()) systemOrder_.pop_back();
  if (g_current == this) g_current = previous_;
}

Runtime& Runtime::Current() {
  SAWDASH_ASSERT(g_current, "no engine::Runtime exists");
  return *g_current;
}
bool Runtime::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- hooks

int Runtime::AddHook(FramePhase phase, int order, std::function<void()> fn) {
  const int id = nextHookId_++;
  HookEntry e{id, phase, order, std::move(fn)};
  // The list stays sorted by phase, then order; upper_bound puts a new hook after those with equal
  // keys, so ties run in the order they were added.
  auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), e, [](const HookEntry& a, const HookEntry& b) {
    return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
  });
  hooks_.insert(pos, std::move(e));
  return id;
}

// Blanks the function and keeps the entry, because erasing it would shift the indices a RunHooks
// in progress relies on.
void Runtime::RemoveHook(int id) {
  for (auto& h : hooks_)
    if (h.id == id) h.fn = nullptr;
}

void Runtime::RunHooks(FramePhase phase) {
  for (size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
    const int id = hooks_[i].id;
    // Called through a copy: the hook may remove itself or grow hooks_, and either would destroy
    // the function object while it runs.
    auto fn = hooks_[i].fn;
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("A frame hook threw: ") + e.what());
    } catch (...) {
      Log::Error("A frame hook threw an unknown exception");
    }
    // A hook added by the call (a module system made lazily) may have moved
    // this one down the list: carry on from its new place, not run it again.
    if (i >= hooks_.size() || hooks_[i].id != id)
      for (size_t j = 0; j < hooks_.size(); ++j)
        if (hooks_[j].id == id) {
          i = j;
          break;
        }
  }
}

// ---------------------------------------------------------------- frame

template <class Takes, class Call>
void Runtime::Dispatch(const char* name, Takes takes, Call call) {
  // Behaviours registered by the calls get theirs from the next walk (and
  // the list may reallocate meanwhile: index it, never iterate it).
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && takes(*b)) Guarded(name, b, [&call, b] { call(*b); });
  }
}

template <class Call>
void Runtime::DispatchFrame(const char* name, Call call) {
  const size_t n = framed_.size();
  // During a frame a destroyed behaviour leaves a null in its slot and compaction waits for the
  // frame's end, so the indices below n keep their meaning throughout the walk.
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = framed_[i];
    if (b && Playing(*b)) Guarded(name, b, [&call, b] { call(*b); });
  }
}

template <class F>
void Runtime::Stage(FrameStage stage, F&& run) {
  if (!profile_.Enabled()) {
    run();
    return;
  }
  const int64_t start = ProfileClockNs();
  run();
  profile_.Add(stage, ProfileClockNs() - start);
}

// Both flags are needed: a behaviour enabled during Update has had OnEnable but not Start, so its
// frame calls begin only after the next ProcessStarts.
bool Runtime::Playing(const Behaviour& b) { return b.started_ && b.enabledCalled_; }

void Runtime::Frame(float realSeconds) {
  if (shutDown_) return;
  SAWDASH_ASSERT(!inFrame_, "Runtime::Frame called from inside a frame");
  if (inFrame_) return;
  inFrame_ = true;
  const bool profiled = profile_.Enabled();  // a frame is measured whole or not at all
  if (profiled) profile_.BeginFrame();
  ++time_.frameCount;

  // Input hooks run before the clock moves: they see the new frameCount but still the previous
  // frame's time and deltaTime.
  Stage(FrameStage::Input, [this] { RunHooks(FramePhase::Input); });
  AdvanceClock(realSeconds);
  Stage(FrameStage::Starts, [this] { ProcessStarts(); });
  Stage(FrameStage::Update, [this] { DispatchFrame("Update", [](Behaviour& b) { b.Update(); }); });
  Stage(FrameStage::AfterUpdate, [this] { RunHooks(FramePhase::AfterUpdate); });
  Stage(FrameStage::Routines, [this] { TickRoutines(false); });
  Stage(FrameStage::LateUpdate,
        [this] { DispatchFrame("LateUpdate", [](Behaviour& b) { b.LateUpdate(); }); });
  Stage(FrameStage::AfterLateUpdate, [this] { RunHooks(FramePhase::AfterLateUpdate); });
  // Not wrapped in a Stage of its own, since it times FixedUpdate and Physics separately for each
  // step.
  RunFixedSteps();
  Stage(FrameStage::Render, [this] { RunHooks(FramePhase::Render); });
  Stage(FrameStage::EndOfFrame, [this] { EndFrame(); });
  if (profiled) profile_.EndFrame();
}

void Runtime::AdvanceClock(float realSeconds) {
  TimeState& t = time_;
  // A negative step counts as zero and a long stall as maximumDeltaTime. The unscaled clock gets
  // the clamped value too, so after a stall both clocks advance by less than the real time that
  // passed.
  const float dt = std::clamp(realSeconds, 0.0f, t.maximumDeltaTime);
  t.unscaledDeltaTime = dt;
  t.deltaTime = dt * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += dt;
}

void Runtime::RunFixedSteps() {
  TimeState& t = time_;
  // Scaled time is saved up and spent in whole steps. With a fixedDeltaTime of 0.02 and a
  // deltaTime of 0.05, two steps run and 0.01 is carried to the next frame.
  t.fixedAccumulator += t.deltaTime;
  int steps = 0;
  const double fdt = t.fixedDeltaTime;
  // The small tolerance lets a remainder that rounding left just under one step still count as a
  // step; the accumulator may then end slightly below zero, which the last line of this function
  // resets.
  while (t.fixedAccumulator + 1e-7 >= fdt && steps < t.maxFixedStepsPerFrame) {
    t.inFixedStep = true;
    Stage(FrameStage::FixedUpdate,
          [this] { DispatchFrame("FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); }); });
    Stage(FrameStage::Physics, [this] { RunHooks(FramePhase::Physics); });
    t.inFixedStep = false;
    t.fixedAccumulator -= fdt;
    t.fixedTime += fdt;
    ++steps;
  }
  // Without this cut a slow frame's backlog would force the maximum number of steps on later
  // frames as well. With steps of 0.02 and a limit of 5, an accumulator of 0.25 runs five steps,
  // leaves 0.15 and is cut to 0.01998, just under one more step.
  if (steps == t.maxFixedStepsPerFrame && t.fixedAccumulator > fdt)
    t.fixedAccumulator = fdt * 0.999;  // drop old debt
  if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;
}

void Runtime::EndFrame() {
  TickRoutines(true);
  RunHooks(FramePhase::EndOfFrame);
  // Due times are in scaled time, so a timeScale of 0 holds them back. This runs before the flush,
  // so what falls due now is also destroyed in this frame.
  for (auto& d : delayedDestroy_) {
    if (d.obj && d.at <= time_.time) {
      // The shared life flag is read before the pointer is used, because the object may have been
      // destroyed and freed since the delay was set.
      if (d.life->alive) Destroy(d.obj);
      d.obj = nullptr;
    }
  }
  std::erase_if(delayedDestroy_, [](const DelayedDestroy& d) { return d.obj == nullptr; });
  FlushDestroyQueue();

  for (auto& op : asyncLoads_) {
    if (op->done_) continue;
    // The count climbs over three frames, giving progress of 0.3, 0.6 and 0.9, and stays at 0.9
    // until activation is allowed.
    op->framesLoading_ = std::min(op->framesLoading_ + 1, kAsyncLoadFrames);
    op->progress_ = 0.9f * static_cast<float>(op->framesLoading_) / kAsyncLoadFrames;
    // A scene requested through LoadScene goes first: while pendingLoad_ is set, a finished async
    // load waits for a later frame.
    if (op->framesLoading_ >= kAsyncLoadFrames && op->allowSceneActivation && pendingLoad_ < 0) {
      ReplaceActiveScene(op->buildIndex_);
      op->progress_ = 1.0f;
      op->done_ = true;
    }
  }
  std::erase_if(asyncLoads_, [](const auto& op) { return op->done_; });
  if (pendingLoad_ >= 0) {
    const int idx = pendingLoad_;
    // Cleared before the load, so that a LoadScene called from the new scene's Awake is kept for
    // the next frame instead of being wiped.
    pendingLoad_ = -1;
    ReplaceActiveScene(idx);
  }
  // Both routine passes are over by now, so erasing entries cannot shift an index in use by them.
  CompactRoutines();
  // Must come before ReleaseGraveyard, which returns without doing anything while inFrame_ is set.
  inFrame_ = false;
  ReleaseGraveyard();
}

void Runtime::Shutdown() {
  if (shutDown_) return;
  Dispatch(
      "OnApplicationQuit", [](const Behaviour& b) { return b.awoken_ && b.IsAlive(); },
      [](Behaviour& b) { b.OnApplicationQuit(); });
  shutDown_ = true;
  DestroyScene(*active_);
  DestroyScene(*persistent_);
  // Templates were never registered as behaviours and got no Awake, so they go straight to the
  // graveyard without OnDisable or OnDestroy.
  for (auto& o : templates_->objects_)
    if (o) graveyard_.push_back(std::move(o));
  templates_->objects_.clear();
  // A running coroutine is skipped because only a suspended one may be destroyed.
  for (auto& e : routines_)
    if (e.handle && e.state != RoutineState::Running) ReleaseRoutine(e);
  routines_.clear();
  ReleaseGraveyard();
}

void Runtime::NotifyFocus(bool focused) {
  Dispatch(
      "OnApplicationFocus", [](const Behaviour& b) { return b.enabledCalled_; },
      [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}
void Runtime::NotifyPause(bool paused) {
  Dispatch(
      "OnApplicationPause", [](const Behaviour& b) { return b.enabledCalled_; },
      [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

// ---------------------------------------------------------------- lifecycle

bool Runtime::IsLive(const Behaviour* b) const { return b->enabledCalled_; }

// Registers a behaviour and decides when it awakes: at once on an active object, at the outermost
// EndBuild during a build, or on activation if its object is inactive. Components in a template
// tree, and those that are not behaviours, are left out.
void Runtime::OnComponentAdded(Component* c) {
  GameObject* go = c->gameObject();
  if (go->IsTemplateTree()) return;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b) return;
  b->slot_ = static_cast<int32_t>(behaviours_.size());
  behaviours_.push_back(b);
  // Behaviours that take no frame calls stay out of framed_, so DispatchFrame does not walk them;
  // Dispatch still reaches them through behaviours_.
  if (b->TakesFrameCalls()) {
    b->frameSlot_ = static_cast<int32_t>(framed_.size());
    framed_.push_back(b);
  }
  ++behaviourCount_;
  ++behaviourEpoch_;
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(b);
  } else if (go->activeInHierarchy()) {
    AwakeAndEnable(b);
  }
}

void Runtime::EndBuild() {
  SAWDASH_ASSERT(buildDepth_ > 0, "EndBuild without its BeginBuild");
  if (buildDepth_ <= 0) return;
  // Builds nest, and only the outermost one awakes anything, so an Awake finds the whole batch in
  // place.
  if (--buildDepth_ > 0) return;
  // Awake callbacks may open builds of their own (Instantiate); take the list first.
  std::vector<Component*> pending;
  pending.swap(pendingAwake_);
  for (Component* c : pending) {
    auto* b = static_cast<Behaviour*>(c);
    // Unregister cannot reach this local list, so an earlier Awake may have destroyed or
    // deactivated an entry. One left out because its object is inactive awakes later through
    // ActivateTree.
    if (b->IsAlive() && !b->destroyed_ && b->gameObject()->activeInHierarchy()) AwakeAndEnable(b);
  }
}

// Brings a behaviour as far as its state permits: Awake once in its life, even if the component is
// disabled, then OnEnable if it and its object are active, then a place in the queue for Start.
// Calling it again on an enabled behaviour does nothing.
void Runtime::AwakeAndEnable(Behaviour* b) {
  if (b->destroyed_) return;
  if (!b->awoken_) {
    // Set before the call, so that an Awake that toggles its own state and comes back here does
    // not run twice.
    b->awoken_ = true;
    Guarded("Awake", b, [b] { b->Awake(); });
  }
  // Awake may have destroyed, disabled or deactivated this behaviour, so everything is tested
  // again.
  if (!b->IsAlive() || b->destroyed_ || !b->enabled_ || !b->gameObject()->activeInHierarchy()) return;
  if (b->enabledCalled_) return;
  b->enabledCalled_ = true;
  Guarded("OnEnable", b, [b] { b->OnEnable(); });
  // Switching off and on again before the first Start queues the behaviour twice; ProcessStarts
  // skips the second entry by its started_ flag.
  if (!b->started_) pendingStart_.push_back(b);
}

// Pairs one OnDisable with each OnEnable. The flag drops first, so a nested call returns at once
// and StartRoutine refuses new routines from inside OnDisable.
void Runtime::Disable(Behaviour* b) {
  if (!b->enabledCalled_) return;
  b->enabledCalled_ = false;
  StopRoutinesOf(b);
  Guarded("OnDisable", b, [b] { b->OnDisable(); });
}

void Runtime::ProcessStarts() {
  // The size is read anew on each turn: a Start that enables further behaviours appends them here,
  // and they start in this same frame, before Update.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b->IsAlive() || b->destroyed_ || b->started_ || !b->enabledCalled_) continue;
    b->started_ = true;
    Guarded("Start", b, [b] { b->Start(); });
  }
  pendingStart_.clear();
}

// Compares the state in the hierarchy before and after the change, so switching an object under an
// inactive parent triggers no callbacks.
void Runtime::OnActiveChanged(GameObject* go, bool wasActive) {
  if (go->IsTemplateTree() || !go->IsAlive()) return;
  if (!wasActive && go->activeInHierarchy()) {
    ActivateTree(go);
  } else if (wasActive && !go->activeInHierarchy()) {
    DeactivateTree(go);
  }
}

void Runtime::ActivateTree(GameObject* root) {
  if (buildDepth_ > 0) return;  // EndBuild awakes what is active then
  ForSubtree(root, [&](GameObject* go) {
    if (!go->activeInHierarchy() || !go->IsAlive()) return;
    // Indexed because an Awake may add components to this very object and reallocate the list.
    for (size_t i = 0; i < go->components_.size(); ++i) {
      if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get()); b && b->IsAlive()) AwakeAndEnable(b);
      if (!go->activeInHierarchy()) return;  // an Awake turned it off again
    }
  });
}

void Runtime::DeactivateTree(GameObject* root) {
  ForSubtree(root, [&](GameObject* go) {
    for (size_t i = 0; i < go->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get())) Disable(b);
  });
}

void Runtime::OnEnabledChanged(Behaviour* b) {
  if (b->destroyed_ || !b->IsAlive() || b->gameObject()->IsTemplateTree()) return;
  if (b->enabled_) {
    // A behaviour that has not had its Awake yet is left to the build or activation that will give
    // it one; enabling it must not bring that forward.
    if (b->awoken_ && b->gameObject()->activeInHierarchy()) AwakeAndEnable(b);
  } else {
    Disable(b);
  }
}

// ---------------------------------------------------------------- objects

GameObject* Runtime::CreateObject(std::string name, Transform* parent, Scene* scene) {
  // The parent's scene wins over the scene argument; with neither given, the object goes into the
  // active scene.
  Scene* target = parent ? parent->gameObject()->scene() : (scene ? scene : active_.get());
  auto go = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = go.get();
  raw->name_ = std::move(name);
  raw->scene_ = target;
  auto tr = std::make_unique<Transform>();
  tr->gameObject_ = raw;
  raw->transform_ = tr.get();
  // The Transform is always the first component, and raw->transform_ is a plain pointer to it that
  // components_ owns.
  raw->components_.push_back(std::move(tr));
  target->objects_.push_back(std::move(go));
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
    // A child takes over its parent's state at birth, so an object created under an inactive
    // parent does not awake its behaviours.
    raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  }
  return raw;
}

// Only queues: the object stays alive and keeps its callbacks until FlushDestroyQueue, normally at
// the end of the frame. A GameObject is queued once thanks to destroying_; a component may be
// queued twice, and the flush passes over it once it is dead.
void Runtime::Destroy(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    if (go->destroying_) return;
    go->destroying_ = true;
  } else if (dynamic_cast<Transform*>(obj)) {
    SAWDASH_ASSERT(false, "a Transform was destroyed; destroy its GameObject");
    Log::Warning("Destroying a Transform is not allowed; destroy its GameObject");
    return;
  }
  destroyQueue_.push_back(obj);
}

void Runtime::Destroy(Object* obj, float seconds) {
  if (!obj || !obj->IsAlive()) return;
  if (seconds <= 0) return Destroy(obj);
  delayedDestroy_.push_back({time_.time + seconds, obj, obj->Life()});
}

// Runs the callbacks and marks the object dead before returning, but its memory still waits in the
// graveyard, so a caller that belongs to it can finish.
void Runtime::DestroyImmediate(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    DestroyObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c)) {
      SAWDASH_ASSERT(false, "a Transform was destroyed; destroy its GameObject");
      Log::Warning("Destroying a Transform is not allowed; destroy its GameObject");
      return;
    }
    DestroyComponentNow(c);
  }
}

void Runtime::FlushDestroyQueue() {
  // OnDestroy may queue more; loop until quiet.
  while (!destroyQueue_.empty()) {
    std::vector<Object*> q;
    q.swap(destroyQueue_);
    for (Object* o : q) {
      // The pointer may already be released if its parent went first: check
      // liveness through the graveyard-safe rule (memory is held until ReleaseGraveyard).
      if (!o->IsAlive()) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyObjectNow(go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(c);
      }
    }
  }
}

// Removes the raw pointers the Runtime's lists hold to a dying behaviour. List slots are set to
// null, since a walk may be in progress, and behavioursDirty_ asks ReleaseGraveyard to compact
// both lists later.
void Runtime::Unregister(Behaviour* b) {
  b->destroyed_ = true;
  ++behaviourEpoch_;
  SAWDASH_ASSERT(
      b->slot_ < 0 || (static_cast<size_t>(b->slot_) < behaviours_.size() && behaviours_[b->slot_] == b),
      "a behaviour's slot in the behaviour list does not hold it");
  if (b->slot_ >= 0 && static_cast<size_t>(b->slot_) < behaviours_.size() && behaviours_[b->slot_] == b) {
    behaviours_[b->slot_] = nullptr;
    behavioursDirty_ = true;
    --behaviourCount_;
  }
  b->slot_ = -1;
  if (b->frameSlot_ >= 0 && static_cast<size_t>(b->frameSlot_) < framed_.size() &&
      framed_[b->frameSlot_] == b)
    framed_[b->frameSlot_] = nullptr;
  b->frameSlot_ = -1;
  std::erase(pendingStart_, b);
  std::erase(pendingAwake_, static_cast<Component*>(b));
}

// Works in passes over the whole tree, parents first: every behaviour is disabled, then OnDestroy
// runs, and only then is anything marked dead. An OnDestroy can therefore still reach its parents
// and children through their handles.
void Runtime::DestroyObjectNow(GameObject* root) {
  if (!root->IsAlive()) return;
  root->destroying_ = true;
  std::vector<GameObject*> tree;
  ForSubtree(root, [&](GameObject* go) { tree.push_back(go); });
  for (GameObject* go : tree) {
    go->destroying_ = true;
    for (size_t i = 0; i < go->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get())) Disable(b);
  }
  for (GameObject* go : tree)
    for (size_t i = 0; i < go->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get()); b && !b->destroyed_) {
        if (b->awoken_) Guarded("OnDestroy", b, [b] { b->OnDestroy(); });
        Unregister(b);
      }
  // Unlinks the root from a surviving parent, which would otherwise keep a child pointer to freed
  // memory.
  if (Transform* p = root->transform_->parent_) {
    std::erase(p->children_, root->transform_);
    root->transform_->parent_ = nullptr;
  }
  for (GameObject* go : tree) {
    for (auto& c : go->components_) c->MarkDead();
    go->MarkDead();
    Scene* s = go->scene_;
    // Moving the slot leaves a null behind; the nulls are erased in one go after the loop.
    for (auto& slot : s->objects_)
      if (slot.get() == go) {
        graveyard_.push_back(std::move(slot));
        break;
      }
  }
  for (Scene* s : {active_.get(), persistent_.get(), templates_.get()})
    std::erase_if(s->objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
}

void Runtime::DestroyComponentNow(Component* c) {
  if (!c->IsAlive()) return;
  if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->destroyed_) {
    Disable(b);
    if (b->awoken_) Guarded("OnDestroy", b, [b] { b->OnDestroy(); });
    Unregister(b);
  }
  c->MarkDead();
  GameObject* go = c->gameObject();
  for (auto& slot : go->components_)
    if (slot.get() == c) {
      graveyard_.push_back(std::move(slot));
      break;
    }
  // The moved slot is null now; removing it keeps components_ free of nulls for the walks that
  // dereference its entries.
  std::erase_if(go->components_, [](const std::unique_ptr<Component>& p) { return p == nullptr; });
}

void Runtime::ReleaseGraveyard() {
  // Within a frame (a scene replaced at once from a callback) the walk in
  // progress still indexes behaviours_, and the caller may be one of the
  // dead: compacting or freeing now would pull both from under it.
  if (inFrame_) return;
  if (behavioursDirty_) {
    std::erase(behaviours_, nullptr);
    // Unregister finds a behaviour by its stored slot, so the numbers must be renewed after the
    // list closes up.
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = static_cast<int32_t>(i);
    std::erase(framed_, nullptr);
    for (size_t i = 0; i < framed_.size(); ++i) framed_[i]->frameSlot_ = static_cast<int32_t>(i);
    behavioursDirty_ = false;
  }
  // Objects are freed before the retired scenes they still point to.
  graveyard_.clear();
  retiredScenes_.clear();
}

// Moves the whole tree of the object's root, not just the object, from the active to the
// persistent scene. Only ownership changes hands, so pointers and Refs stay valid; a root outside
// the active scene is left where it is.
void Runtime::DontDestroyOnLoad(GameObject* go) {
  if (!go || !go->IsAlive()) return;
  GameObject* root = go->transform()->root()->gameObject();
  if (root->scene_ != active_.get()) return;
  ForSubtree(root, [&](GameObject* o) {
    for (auto& slot : active_->objects_)
      if (slot.get() == o) {
        o->scene_ = persistent_.get();
        persistent_->objects_.push_back(std::move(slot));
        break;
      }
  });
  std::erase_if(active_->objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
}

// ---------------------------------------------------------------- scenes

void Runtime::LoadScene(int buildIndex) { pendingLoad_ = buildIndex; }

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex_ = buildIndex;
  asyncLoads_.push_back(op);
  return op;
}

bool Runtime::LoadSceneImmediate(int buildIndex) {
  ReplaceActiveScene(buildIndex);
  return active_->buildIndex() == buildIndex;
}

void Runtime::DestroyScene(Scene& scene) {
  // Destroying a root takes its subtree along; the flush then handles what OnDestroy callbacks
  // queued.
  for (GameObject* root : scene.GetRootGameObjects()) DestroyObjectNow(root);
  FlushDestroyQueue();
}

void Runtime::ReplaceActiveScene(int buildIndex) {
  DestroyScene(*active_);
  // Hooks of this phase see the old objects already destroyed and the new scene not yet created.
  RunHooks(FramePhase::SceneUnloaded);
  // An index outside the build list still gets a name, such as Scene7 for 7.
  const std::string name = (buildIndex >= 0 && static_cast<size_t>(buildIndex) < buildList_.size())
                               ? buildList_[static_cast<size_t>(buildIndex)]
                               : "Scene" + std::to_string(buildIndex);
  // The old scene's objects sit in the graveyard and point at the old Scene; keep it alive until release.
  retiredScenes_.push_back(std::move(active_));
  active_ = std::make_unique<Scene>(SceneKind::Active, name, buildIndex);
  ++sceneLoads_;
  // Holds back Awake until the loader has placed everything, so objects can find each other
  // whatever order they were created in.
  BeginBuild();
  bool ok = true;
  if (loader_) {
    ok = loader_(buildIndex, *active_);
  } else {
    Log::Warning("LoadScene " + std::to_string(buildIndex) +
                 ": no scene loader installed; the scene is empty");
  }
  EndBuild();
  // A failed load is counted and logged, but the new scene stays active with whatever the loader
  // had created.
  if (!ok) {
    ++failedSceneLoads_;
    lastFailedScene_ = buildIndex;
    Log::Warning("LoadScene " + std::to_string(buildIndex) + ": the scene failed to load");
  }
  ReleaseGraveyard();
}

// ---------------------------------------------------------------- routines

RoutineHandle Runtime::StartRoutine(Behaviour* owner, Routine routine) {
  if (!routine.Valid()) return {};
  // On refusal the routine parameter still owns the coroutine and destroys it on return, before
  // any of its body has run.
  if (!owner || !owner->IsAlive() || !owner->enabledCalled_) {
    Log::Warning("Routine not started: its behaviour is inactive or destroyed");
    return {};
  }
  RoutineEntry e;
  e.id = nextRoutineId_++;
  e.handle = routine.Release();
  e.owner = owner;
  e.ownerLife = owner->Life();
  routines_.push_back(std::move(e));
  const uint64_t id = routines_.back().id;
  // Runs the body up to its first co_await, so the routine may already have ended when the caller
  // gets its handle.
  ResumeRoutine(routines_.size() - 1);
  return RoutineHandle{id};
}

void Runtime::ReleaseRoutine(RoutineEntry& e) {
  if (e.handle) {
    // A child handed over by the awaiting co_await but not adopted yet is owned here.
    auto& w = e.handle.promise().wait;
    if (w.kind == detail::WaitKind::Child && w.childAddress)
      Routine::Handle::from_address(w.childAddress).destroy();
    e.handle.destroy();
    e.handle = {};
  }
  routinesDirty_ = true;
}

void Runtime::ResumeRoutine(size_t index) {
  SAWDASH_ASSERT(index < routines_.size(), "routine index outside the list");
  SAWDASH_ASSERT(routines_[index].state == RoutineState::Waiting, "only a waiting routine is resumed");
  // While marked Running, a stop only changes the state; the coroutine is destroyed below, after
  // resume has returned, never from inside its own body.
  routines_[index].state = RoutineState::Running;
  Routine::Handle h = routines_[index].handle;
  h.resume();
  RoutineEntry& e = routines_[index];      // the vector may have grown meanwhile
  if (e.state == RoutineState::Stopped) {  // stopped by its own body
    ReleaseRoutine(e);
    return;
  }
  if (h.promise().done || h.done()) {
    e.state = RoutineState::Done;
    ReleaseRoutine(e);
    return;
  }
  e.state = RoutineState::Waiting;
  auto& w = h.promise().wait;
  // The body awaited another routine: it becomes an entry with the same owner and runs at once.
  // Even if it ends immediately, the parent resumes only when a later check in TickRoutines finds
  // it ended.
  if (w.kind == detail::WaitKind::Child && w.childAddress) {
    RoutineEntry child;
    child.id = nextRoutineId_++;
    child.handle = Routine::Handle::from_address(w.childAddress);
    child.owner = e.owner;
    child.ownerLife = e.ownerLife;
    child.parent = e.id;
    w.child = child.id;
    // The child's entry owns the coroutine from here on; with the address left in place,
    // ReleaseRoutine would destroy it a second time.
    w.childAddress = nullptr;
    routines_.push_back(std::move(child));
    ResumeRoutine(routines_.size() - 1);
  }
}

bool Runtime::AskCondition(size_t index, bool& holds) {
  // The condition is game code: it may throw, and it may stop this very
  // routine (by disabling or destroying its owner). Running, the routine's
  // frame (which holds the condition) outlives the call either way.
  RoutineEntry& e = routines_[index];
  e.state = RoutineState::Running;
  const auto& w = e.handle.promise().wait;
  const char* name = w.kind == detail::WaitKind::Until ? "WaitUntil condition" : "WaitWhile condition";
  bool answered = false;
  // Guarded swallows an exception, so answered staying false is the only sign that the condition
  // threw.
  Guarded(name, e.owner, [&w, &holds, &answered] {
    holds = w.condition();
    answered = true;
  });
  RoutineEntry& after = routines_[index];  // the list may have grown meanwhile
  if (after.state == RoutineState::Stopped || !answered) {
    // Stopped by its condition, or ended by its throw as a routine that throws is.
    if (after.state != RoutineState::Stopped) after.state = RoutineState::Done;
    ReleaseRoutine(after);
    return false;
  }
  after.state = RoutineState::Waiting;
  return true;
}

void Runtime::KillRoutine(RoutineEntry& e) {
  if (e.Ended()) return;
  const bool running = e.state == RoutineState::Running;
  // The state changes before anything is released, so a nested stop of the same routine returns at
  // the first line.
  e.state = RoutineState::Stopped;
  routinesDirty_ = true;
  if (!running) ReleaseRoutine(e);  // else whoever runs it releases it when the call returns
  KillChildrenOf(e.id);
}

// KillRoutine calls back into this, so a stop reaches children of children as well.
void Runtime::KillChildrenOf(uint64_t id) {
  for (size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].parent == id) KillRoutine(routines_[i]);
}

void Runtime::StopRoutine(RoutineHandle h) {
  for (size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].id == h.id) KillRoutine(routines_[i]);
}

void Runtime::StopRoutinesOf(const Behaviour* owner) {
  for (size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].owner == owner) KillRoutine(routines_[i]);
}

bool Runtime::IsRoutineRunning(RoutineHandle h) const {
  // A routine that is waiting counts as running. One already compacted away is not found and reads
  // as ended.
  for (auto& e : routines_)
    if (e.id == h.id) return !e.Ended();
  return false;
}

void Runtime::TickRoutines(bool endOfFrame) {
  // The count is fixed up front: routines started during this pass have already run to their first
  // wait and are not checked again in it.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (e.state != RoutineState::Waiting) continue;
    // The flag is tested first because a dead owner's memory may already be freed.
    if (!e.ownerLife->alive || !e.owner->enabledCalled_) {
      KillRoutine(e);
      continue;
    }
    auto& w = e.handle.promise().wait;
    bool resume = false;
    // Keeps a wait from ending in the frame that began it: even WaitForSeconds of 0, begun in
    // frame 10, resumes in frame 11 at the earliest.
    const bool laterFrame = time_.frameCount > w.frame;
    using K = detail::WaitKind;
    if (endOfFrame) {
      // A routine that awaits EndOfFrame again on resuming waits for the next frame, since this
      // pass visits it once.
      resume = w.kind == K::EndOfFrame;
    } else {
      switch (w.kind) {
        case K::Frame:
          resume = laterFrame;
          break;
        case K::Scaled:
          // The tolerance absorbs rounding in the summed clock. A wait of 0.5 begun at time 10
          // resumes in the first later frame whose time reaches 10.5.
          resume = laterFrame && time_.time + 1e-9 >= w.until;
          break;
        case K::Realtime:
          resume = laterFrame && time_.unscaledTime + 1e-9 >= w.until;
          break;
        case K::Until:
        case K::While: {
          // Calling an empty std::function would throw, so a wait without a condition simply ends.
          if (!w.condition) {
            resume = true;
            break;
          }
          const bool until = w.kind == K::Until;
          bool holds = false;
          // On false the routine has been released, and neither e nor w may be used any more.
          if (!AskCondition(i, holds)) continue;
          resume = until ? holds : !holds;
          break;
        }
        case K::Child: {
          // A child missing from the list has ended and been compacted, so it holds nothing up.
          resume = true;
          for (size_t j = 0; j < routines_.size(); ++j)
            if (routines_[j].id == w.child && !routines_[j].Ended()) resume = false;
          break;
        }
        case K::EndOfFrame:
        case K::None:
          break;
      }
    }
    if (resume) ResumeRoutine(i);
  }
}

void Runtime::CompactRoutines() {
  if (!routinesDirty_) return;
  // A stopped routine that is still running keeps its handle, and so its entry, until the code
  // that resumed it lets go.
  std::erase_if(routines_, [](const RoutineEntry& e) { return e.Ended() && !e.handle; });
  routinesDirty_ = false;
}

}  // namespace engine
