#pragma once
// The running game: loaded scenes, the lifecycle of behaviours, the frame's phases, deferred
// destruction, scene loading and time. engine::App drives one World; tests may drive one directly.
//
// One frame (see RunFrame):
//   1. time; 2. input (the App's); 3. fixed steps: FixedUpdate, then each subsystem's FixedStep
//   (physics, ropes, trigger reports); 4. Start pass, subsystems' BeforeUpdate (UI events), Update;
//   5. routines (frame waits, then due second waits), subsystems' AfterRoutines (tweens, animators),
//   LateUpdate; 6. render (the App's); 7. pending destroys, then a pending scene load.
// The FixedUpdate, Update and LateUpdate passes each walk a list of their own: the started, live
// behaviours whose type overrides that callback (Behaviour.h), in the order their OnEnable ran.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// An engine service with a place in the frame (physics, ropes, tweens, animators, UI events).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void FixedStep(float /*dt*/) {}
  virtual void BeforeUpdate() {}
  virtual void AfterRoutines(float /*dt*/) {}
  // Before a scene's objects are destroyed on unload.
  virtual void SceneUnloading(Scene& /*scene*/) {}
};

class World {
 public:
  explicit World(ProjectSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that static facades (Time, SceneManager, GameObject::Create…) act on: the most
  // recently constructed one still alive.
  static World& current();
  static World* currentOrNull();

  const ProjectSettings& settings() const { return settings_; }
  ProjectSettings& settings() { return settings_; }

  // --- scenes ---
  Scene& activeScene() { return *active_; }
  // Objects given to DontDestroyOnLoad live here, across scene loads.
  Scene& persistentScene() { return *persistent_; }
  // Builds a scene's objects into the given (empty) scene. Set by the content layer.
  using SceneBuilder = std::function<void(Scene&)>;
  void SetSceneBuilder(SceneBuilder builder) { builder_ = std::move(builder); }
  // Replaces the active scene at the end of this frame. An index outside the build list is
  // refused with an error.
  void LoadScene(int buildIndex);
  void LoadSceneFile(std::string contentPath);
  // Loads at once (start-up and tests): the old scene is destroyed, the new one built and awoken.
  void LoadSceneNow(int buildIndex);
  void LoadSceneFileNow(std::string contentPath);
  bool sceneLoadPending() const { return pendingLoad_.has_value(); }
  int sceneCount() const { return static_cast<int>(settings_.scenes.size()); }

  // --- objects ---
  GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Deferred to the end of the frame: OnDisable/OnDestroy (children first), then the memory goes.
  void Destroy(Object* object);
  void Destroy(GameObject& go) { Destroy(static_cast<Object*>(&go)); }
  void DontDestroyOnLoad(GameObject& go);
  // While a batch is open, Awake/OnEnable of new and changed behaviours wait; when the outermost
  // batch closes they run in the order the behaviours were queued (hierarchy order for loaders).
  void BeginBatch();
  void EndBatch();

  // Components of type T on active objects of every loaded scene, in hierarchy order.
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  // Active object with the tag, or nullptr.
  GameObject* FindWithTag(std::string_view tag) const;

  // --- frame ---
  // Runs one whole frame of `unscaledDt` seconds; the hooks let the App put input and render in.
  struct FrameHooks {
    std::function<void()> input;
    std::function<void()> render;
  };
  void RunFrame(float unscaledDt, const FrameHooks& hooks = {});
  // The phases, for callers that need to interleave their own work.
  void AdvanceTime(float unscaledDt);
  void RunFixedSteps();
  void RunStartPass();
  void RunUpdate();
  void RunRoutinesAndLate();
  void EndOfFrame();

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  // Whether this world's frames may be drawn (default true). A headless run that draws nothing says
  // false, and work done only for drawing (a rope's tube mesh) is left out.
  bool framesDrawn() const { return framesDrawn_; }
  void SetFramesDrawn(bool on) { framesDrawn_ = on; }
  // Grows whenever a behaviour may have been enabled, disabled, added or removed, an object's
  // activity may have changed or the hierarchy was edited: lookups over the objects cache their
  // answer while it stays the same.
  std::uint64_t editCount() const { return refreshes_ + hierarchyEdits_; }
  Scheduler& routines() { return scheduler_; }

  void AddSubsystem(std::unique_ptr<Subsystem> s);
  template <typename T>
  T* GetSubsystem() const {
    for (auto& s : subsystems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  int liveBehaviourCount() const;

 private:
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  friend class Scene;

  void Refresh(Behaviour& b);
  // After a reparent: activity below may have changed.
  void HierarchyChanged(GameObject& go);
  // Moves a root object and its subtree into another scene.
  void MoveToScene(GameObject& root, Scene& target);
  void RefreshSubtree(GameObject& root);
  void UpdateActiveInHierarchy(GameObject& root);
  void DestroyNow(Object& object);
  void DestroyObjectNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void UnloadScene(std::unique_ptr<Scene>& scene);
  void BuildScene(Scene& scene);
  void DoPendingLoad();
  void AddLive(Behaviour& b);
  void RemoveLive(Behaviour& b);
  void Compact(FramePass pass);
  // Calls the pass's callback on each listed behaviour that has started, guarded.
  template <typename F>
  void RunPass(FramePass pass, const char* name, F&& call);
  // Debug builds: every slot of a pass's list holds a live behaviour of that pass that knows the
  // slot, and the hole count is right.
  void CheckPassList(FramePass pass) const;
  void Forget(Behaviour& b);
  template <typename F>
  void Call(Behaviour& b, const char* name, F&& f) {
    BehaviourAccess::Guarded(b, name, std::forward<F>(f));
  }
  template <typename T>
  static void Collect(const Scene& s, std::vector<T*>& out, bool includeInactive);

  ProjectSettings settings_;
  TimeState time_;  // refers to settings_'s time settings: declared after it
  RoutineClock clock_;
  Scheduler scheduler_;
  double fixedAccumulator_ = 0;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  SceneBuilder builder_;
  struct PendingLoad {
    std::string path;
    int buildIndex;
  };
  std::optional<PendingLoad> pendingLoad_;

  // Per frame pass, the live behaviours (OnEnable ran) whose type overrides the pass's callback,
  // in the order their OnEnable ran; a removed one leaves a null slot (Behaviour::passSlot_ is its
  // slot), compacted after the pass, or sooner once holes make up half of the list.
  struct PassList {
    std::vector<Behaviour*> items;
    size_t holes = 0;
  };
  PassList passes_[kFramePassCount];
  int liveCount_ = 0;
  int iterating_ = 0;
  std::vector<Behaviour*> pendingStart_;  // for the next start pass; Behaviour::startSlot_ indexes it
  std::vector<Behaviour*> batch_;         // waiting for the open batch; Behaviour::batchSlot_ indexes it
  std::vector<size_t> batchMarks_;        // where each outermost batch began in batch_
  std::vector<Behaviour*> activityChanged_;  // HierarchyChanged's working list (nested calls append)
  int batchDepth_ = 0;
  bool framesDrawn_ = true;
  std::uint64_t refreshes_ = 0;  // calls of Refresh
  std::uint64_t hierarchyEdits_ = 0;  // grows at every link or unlink of a transform
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Object>> destroyBuffer_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  World* previous_ = nullptr;
};

template <typename T>
void World::Collect(const Scene& s, std::vector<T*>& out, bool includeInactive) {
  for (GameObject* root : s.GetRootGameObjects()) {
    auto found = root->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), found.begin(), found.end());
  }
}

template <typename T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  Collect<T>(*active_, out, includeInactive);
  Collect<T>(*persistent_, out, includeInactive);
  return out;
}

// Script-facing scene management over the current world.
struct SceneManager {
  static void LoadScene(int buildIndex) { World::current().LoadScene(buildIndex); }
  static int sceneCountInBuildSettings() { return World::current().sceneCount(); }
  static Scene& GetActiveScene() { return World::current().activeScene(); }
};

// Script-facing object functions over the current world.
inline void Destroy(Object* o) { World::current().Destroy(o); }
inline void Destroy(Object& o) { World::current().Destroy(&o); }
inline void DontDestroyOnLoad(GameObject& go) { World::current().DontDestroyOnLoad(go); }
template <typename T>
T* FindObjectOfType(bool includeInactive = false) { return World::current().FindObjectOfType<T>(includeInactive); }
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
