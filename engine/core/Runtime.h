#pragma once
// Runtime: the one documented place where the engine's state lives — the
// clock, the random source, the scenes, the behaviour dispatcher, the routine
// scheduler, the frame hooks of the other modules and their per-runtime
// systems. One Runtime is current at a time (tests create their own).
//
// The frame (Frame(realSeconds)), as named phases (FrameStage):
//
//   Input hooks
//   → clock advance
//   → pending Starts, then Update of every active, enabled behaviour
//   → AfterUpdate hooks (tweens), routines (frame, scaled and real-time waits)
//   → LateUpdate
//   → fixed steps while the accumulator allows (capped): FixedUpdate,
//     Physics hooks (the step and its trigger contacts)
//   → Render hooks
//   → end of frame: EndOfFrame routines, EndOfFrame hooks, delayed
//     destructions that came due, deferred destructions, a pending scene load.
//
// A behaviour phase walks the behaviours registered when it begins; ones
// created meanwhile join from the next walk. profile() times the phases.
// Frame() is not re-entrant: a call from inside a frame asserts and returns.
//
// Structural changes requested while behaviours are walked are safe: created
// objects join the walk from the next frame; destroyed ones read as absent at
// once (DestroyImmediate) or at the end of the frame (Destroy), and their
// memory is released only at the end of the frame (also after a scene
// replaced at once from inside the frame).
//
// A behaviour call or hook that throws is logged, naming the call and the
// object, and the frame goes on: exceptions never leave Frame().
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/FrameProfile.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Behaviour;
class Transform;

enum class FramePhase { Input, AfterUpdate, AfterLateUpdate, Physics, Render, EndOfFrame, SceneUnloaded };

/// Progress of LoadSceneAsync: 0 → 0.9 while loading, done once activated.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// When false the load stops at 0.9 and waits.
  bool allowSceneActivation = true;

 private:
  friend class Runtime;
  int buildIndex_ = 0;
  int framesLoading_ = 0;
  float progress_ = 0;
  bool done_ = false;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The current runtime (the most recently created live one).
  static Runtime& Current();
  static bool HasCurrent();

  TimeState& time() { return time_; }
  Random& random() { return random_; }
  /// Per-phase timing of the frames (off until enabled).
  FrameProfile& profile() { return profile_; }

  // ---- frames ----
  /// Runs one whole frame of `realSeconds` of real time.
  void Frame(float realSeconds);
  /// Delivers OnApplicationQuit, then destroys every scene. Idempotent.
  void Shutdown();
  /// Asks the frame loop to stop; the program exits with `exitStatus` (non-zero: the run failed).
  void RequestQuit(int exitStatus = 0) {
    quitRequested_ = true;
    if (exitStatus != 0) exitStatus_ = exitStatus;
  }
  bool QuitRequested() const { return quitRequested_; }
  int ExitStatus() const { return exitStatus_; }
  /// Focus/pause notifications from the window (OnApplicationFocus/Pause).
  void NotifyFocus(bool focused);
  void NotifyPause(bool paused);

  /// Registers a module's frame hook; lower `order` runs first within a phase.
  /// Returns an id for RemoveHook.
  int AddHook(FramePhase phase, int order, std::function<void()> fn);
  void RemoveHook(int id);

  /// Per-runtime state of a module (the tween manager, the physics world...),
  /// created on first use with `T(Runtime&)` and destroyed with the runtime,
  /// in reverse order of creation.
  template <class T>
  T& System() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return *static_cast<T*>(it->second.get());
    auto holder = std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
    T& ref = *static_cast<T*>(holder.get());
    systems_.emplace(std::type_index(typeid(T)), holder);
    systemOrder_.push_back(holder);
    return ref;
  }
  template <class T>
  T* FindSystem() {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // ---- scenes ----
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  Scene& templateStore() { return *templates_; }
  /// Scene names by build index (content/build.json fills it).
  void SetBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }
  const std::vector<std::string>& BuildList() const { return buildList_; }
  /// Fills a freshly created active scene for a build index; returns false on failure.
  using SceneLoader = std::function<bool(int buildIndex, Scene& scene)>;
  void SetSceneLoader(SceneLoader loader) { loader_ = std::move(loader); }
  /// Replaces the active scene at the end of this frame.
  void LoadScene(int buildIndex);
  /// Loads over a few frames (progress 0 → 0.9), then activates at the end of
  /// a frame when allowSceneActivation is set.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  /// Replaces the active scene now (tests, the first scene at start-up).
  bool LoadSceneImmediate(int buildIndex);
  /// Moves a root object (and its subtree) to the persistent scene.
  void DontDestroyOnLoad(GameObject* root);
  /// Scenes loaded so far (the first load is 1).
  int SceneLoadCount() const { return sceneLoads_; }
  /// Scene loads whose loader reported a failure, and the build index of the
  /// last one (-1 while none has failed).
  int FailedSceneLoads() const { return failedSceneLoads_; }
  int LastFailedScene() const { return lastFailedScene_; }

  // ---- objects ----
  GameObject* CreateObject(std::string name, Transform* parent, Scene* scene = nullptr);
  /// Destroys a GameObject (with its subtree) or a component at the end of the frame.
  void Destroy(Object* obj);
  /// Destroys after `seconds` of scaled time.
  void Destroy(Object* obj, float seconds);
  /// Destroys now: OnDisable/OnDestroy run and handles read absent at once;
  /// memory is released at the end of the frame.
  void DestroyImmediate(Object* obj);

  /// While a build scope is open, new components wait for Awake until it
  /// closes (Instantiate and scene loads build whole trees first).
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();

  /// Every live behaviour of a type in the active and persistent scenes.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Behaviour* b : behaviours_)
      if (b)
        if (auto* t = dynamic_cast<T*>(b); t && (includeInactive || IsLive(b))) out.push_back(t);
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    for (Behaviour* b : behaviours_)
      if (b)
        if (auto* t = dynamic_cast<T*>(b); t && (includeInactive || IsLive(b))) return t;
    return nullptr;
  }
  size_t BehaviourCount() const { return behaviourCount_; }
  /// Changes whenever a behaviour joins or leaves the scene: lists of an
  /// object's behaviours kept elsewhere are still right while it stays.
  uint64_t BehaviourEpoch() const { return behaviourEpoch_; }

  // ---- routines ----
  RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(const Behaviour* owner);
  /// True while the routine has not ended (waiting, or running now).
  bool IsRoutineRunning(RoutineHandle h) const;

 private:
  // The object model reports its structural changes here.
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;
  void OnComponentAdded(Component* c);
  void OnActiveChanged(GameObject* go, bool wasActive);
  void OnEnabledChanged(Behaviour* b);

  struct HookEntry {
    int id;
    FramePhase phase;
    int order;
    std::function<void()> fn;
  };
  // One state per routine. Only a Waiting routine is resumed or asked its
  // condition; an ended one (Stopped, Done) keeps its entry until the end of
  // the frame, its coroutine frame released as soon as nothing runs in it.
  enum class RoutineState : uint8_t {
    Waiting,  // suspended until its wait is over
    Running,  // its body or its wait condition is on the stack now
    Stopped,  // stopped from outside; if that came while Running, the frame goes when the call returns
    Done,     // ran to its end, or it or its condition threw
  };
  struct RoutineEntry {
    uint64_t id;
    Routine::Handle handle;
    Behaviour* owner;
    std::shared_ptr<struct LifeFlag> ownerLife;
    uint64_t parent = 0;
    RoutineState state = RoutineState::Waiting;
    bool Ended() const { return state == RoutineState::Stopped || state == RoutineState::Done; }
  };
  struct DelayedDestroy {
    double at;
    Object* obj;
    std::shared_ptr<struct LifeFlag> life;
  };

  bool IsLive(const Behaviour* b) const;
  // Started and enabled: takes the per-frame calls.
  static bool Playing(const Behaviour& b);
  // Calls `call` on each behaviour, of those registered now, that `takes`,
  // guarded and named `name` in the log.
  template <class Takes, class Call>
  void Dispatch(const char* name, Takes takes, Call call);
  // ... on those that take frame calls.
  template <class Call>
  void DispatchFrame(const char* name, Call call);
  // Runs one phase of the frame, timed when the profile is on.
  template <class F>
  void Stage(FrameStage stage, F&& run);
  void AdvanceClock(float realSeconds);
  void RunFixedSteps();
  void EndFrame();
  void RunHooks(FramePhase phase);
  void ProcessStarts();
  void AwakeAndEnable(Behaviour* b);
  void Disable(Behaviour* b);
  void ActivateTree(GameObject* go);
  void DeactivateTree(GameObject* go);
  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void Unregister(Behaviour* b);
  void FlushDestroyQueue();
  void ReleaseGraveyard();
  void TickRoutines(bool endOfFrame);
  void ResumeRoutine(size_t index);
  // Asks a Waiting routine's condition; false when it ended meanwhile.
  bool AskCondition(size_t index, bool& holds);
  void KillRoutine(RoutineEntry& e);
  void KillChildrenOf(uint64_t id);
  void ReleaseRoutine(RoutineEntry& e);
  void CompactRoutines();
  void ReplaceActiveScene(int buildIndex);
  void DestroyScene(Scene& scene);

  TimeState time_;
  Random random_;
  FrameProfile profile_;
  std::unique_ptr<Scene> active_, persistent_, templates_;
  std::vector<std::string> buildList_;
  SceneLoader loader_;
  int pendingLoad_ = -1;
  std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;
  int sceneLoads_ = 0;
  int failedSceneLoads_ = 0;
  int lastFailedScene_ = -1;

  std::vector<Behaviour*> behaviours_;  // creation order; null slots compacted at frame end
  std::vector<Behaviour*> framed_;      // those of them taking frame calls, likewise
  size_t behaviourCount_ = 0;
  uint64_t behaviourEpoch_ = 1;
  bool behavioursDirty_ = false;
  std::vector<Behaviour*> pendingStart_;
  std::vector<Component*> pendingAwake_;
  int buildDepth_ = 0;

  std::vector<Object*> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<std::unique_ptr<Scene>> retiredScenes_;  // replaced scenes, kept while their objects are
  bool inFrame_ = false;                               // between the start and the end of Frame()

  std::vector<RoutineEntry> routines_;
  uint64_t nextRoutineId_ = 1;
  bool routinesDirty_ = false;

  std::vector<HookEntry> hooks_;
  int nextHookId_ = 1;
  std::unordered_map<std::type_index, std::shared_ptr<void>> systems_;
  std::vector<std::shared_ptr<void>> systemOrder_;

  bool quitRequested_ = false;
  int exitStatus_ = 0;
  bool shutDown_ = false;
  Runtime* previous_ = nullptr;
};

// Shorthands for the current runtime.
inline void Destroy(Object* obj) { Runtime::Current().Destroy(obj); }
inline void Destroy(Object* obj, float seconds) { Runtime::Current().Destroy(obj, seconds); }
inline void DestroyImmediate(Object* obj) { Runtime::Current().DestroyImmediate(obj); }
inline void DontDestroyOnLoad(GameObject* root) { Runtime::Current().DontDestroyOnLoad(root); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Runtime::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Runtime::Current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
