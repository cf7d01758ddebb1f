#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {
World* g_current = nullptr;

// Children first, in hierarchy order: the order of OnDestroy and of freeing. Iterative, so that a
// deep hierarchy cannot run the stack out.
void PostOrder(GameObject& root, std::vector<GameObject*>& out) {
  std::vector<std::pair<Transform*, size_t>> stack{{&root.transform(), 0}};
  while (!stack.empty()) {
    auto& [t, next] = stack.back();
    if (next < t->children().size()) {
      Transform* child = t->children()[next++];
      stack.emplace_back(child, 0);
    } else {
      out.push_back(&t->gameObject());
      stack.pop_back();
    }
  }
}
}  // namespace

World::World(ProjectSettings settings) : settings_(std::move(settings)), time_(settings_), scheduler_(&clock_) {
  previous_ = g_current;
  g_current = this;
  active_ = std::make_unique<Scene>(*this, "", -1);
  persistent_ = std::make_unique<Scene>(*this, "", -1);
  persistent_->SetName("DontDestroyOnLoad");
  scheduler_.SetErrorHandler([](const void* owner, const std::string& what) {
    if (owner) {
      auto* b = static_cast<const Behaviour*>(owner);
      log::error("{}: {}: routine: {}", b->gameObject().path(), b->typeName(), what);
    } else {
      log::error("routine: {}", what);
    }
  });
}

World::~World() {
  pendingLoad_.reset();
  UnloadScene(active_);
  UnloadScene(persistent_);
  scheduler_.StopAll();
  subsystems_.clear();
  if (g_current == this) g_current = previous_;
}

World& World::current() {
  if (!g_current) throw std::logic_error("no engine world is running");
  return *g_current;
}

World* World::currentOrNull() { return g_current; }

// ---------------------------------------------------------------- objects

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  Scene& scene = parent ? parent->gameObject().scene() : *active_;
  GameObject& go = scene.Adopt(std::unique_ptr<GameObject>(new GameObject(*this, scene, std::move(name))));
  go.transform_->Link(parent);
  if (parent) go.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  return go;
}

void World::Destroy(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object); go && go->destroying_) return;
  destroyQueue_.emplace_back(object);
}

void World::DontDestroyOnLoad(GameObject& go) {
  GameObject& root = go.transform().root().gameObject();
  if (&root != &go) log::warning("{}: DontDestroyOnLoad applies to root objects; keeping its root {}", go.path(), root.path());
  if (&root.scene() == persistent_.get()) return;
  root.transform().Unlink();
  MoveToScene(root, *persistent_);
  root.transform().Link(nullptr);
}

void World::MoveToScene(GameObject& root, Scene& target) {
  std::vector<GameObject*> all;
  PostOrder(root, all);
  for (GameObject* g : all) {
    auto owned = g->scene_->Release(*g);
    if (owned) target.Adopt(std::move(owned));
  }
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const Scene* s : {active_.get(), persistent_.get()})
    for (GameObject* g : s->AllObjects())
      if (g->activeInHierarchy_ && g->tag_ == tag) return g;
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void World::Refresh(Behaviour& b) {
  ++refreshes_;
  if (batchDepth_ > 0) {
    if (b.batchSlot_ < 0) {
      b.batchSlot_ = static_cast<int>(batch_.size());
      batch_.push_back(&b);
    }
    return;
  }
  GameObject& go = b.gameObject();
  auto objectActive = [&] { return go.activeInHierarchy_ && !go.destroying_ && !b.destroying_; };
  if (objectActive() && !b.awoken_) {
    b.awoken_ = true;
    Call(b, "Awake", [&] { b.Awake(); });
  }
  bool wants = objectActive() && b.enabled_;
  if (wants && !b.live_) {
    b.live_ = true;
    AddLive(b);
    if (!b.started_ && b.startSlot_ < 0) {
      b.startSlot_ = static_cast<int>(pendingStart_.size());
      pendingStart_.push_back(&b);
    }
    Call(b, "OnEnable", [&] { b.OnEnable(); });
  } else if (!wants && b.live_) {
    b.live_ = false;
    RemoveLive(b);
    Call(b, "OnDisable", [&] { b.OnDisable(); });
  }
  if (!objectActive() && b.awoken_) scheduler_.StopOwnedBy(&b);
}

void World::HierarchyChanged(GameObject& root) {
  // The behaviours whose activity changed go on the end of a kept list (no allocation once it has
  // grown); a change made by one of their callbacks appends and takes back its own part.
  const size_t from = activityChanged_.size();
  struct Trim {
    std::vector<Behaviour*>& list;
    size_t from;
    ~Trim() { list.resize(from); }
  } trim{activityChanged_, from};
  auto recompute = [&](auto& self, GameObject& go) -> void {
    Transform* p = go.transform_->parent_;
    bool now = go.activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : true);
    if (now == go.activeInHierarchy_) return;  // nothing below changes either
    go.activeInHierarchy_ = now;
    for (auto& c : go.components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) activityChanged_.push_back(b);
    for (Transform* child : go.transform_->children_) self(self, child->gameObject());
  };
  recompute(recompute, root);
  // Each Refresh re-reads the real state, so callbacks that change activity again stay consistent.
  const size_t to = activityChanged_.size();
  for (size_t i = from; i < to; ++i) Refresh(*activityChanged_[i]);
}

void World::BeginBatch() {
  if (batchDepth_++ == 0) batchMarks_.push_back(batch_.size());
}

// The batch's items run from where the outermost BeginBatch found the list: a batch opened inside
// one of them (an Instantiate in an Awake) appends after it and runs its own part when it closes.
void World::EndBatch() {
  if (batchDepth_ <= 0 || --batchDepth_ > 0) return;
  const size_t from = batchMarks_.back();
  batchMarks_.pop_back();
  for (size_t i = from; i < batch_.size(); ++i) {
    Behaviour* b = std::exchange(batch_[i], nullptr);
    if (!b) continue;  // destroyed meanwhile
    b->batchSlot_ = -1;
    Refresh(*b);
  }
  batch_.resize(from);
}

void World::AddLive(Behaviour& b) {
  ++liveCount_;
  for (int k = 0; k < kFramePassCount; ++k) {
    if (!(b.passes_ & PassBit(static_cast<FramePass>(k)))) continue;
    PassList& list = passes_[k];
    assert(b.passSlot_[k] < 0 && "a behaviour is in a pass's list once");
    b.passSlot_[k] = static_cast<int>(list.items.size());
    list.items.push_back(&b);
  }
}

// O(1): the slots are emptied; each list is compacted after its pass, or sooner once holes make up
// half of it (so that loading and unloading without frames keeps it bounded).
void World::RemoveLive(Behaviour& b) {
  --liveCount_;
  for (int k = 0; k < kFramePassCount; ++k) {
    const int slot = b.passSlot_[k];
    if (slot < 0) continue;
    PassList& list = passes_[k];
    assert(static_cast<size_t>(slot) < list.items.size() && list.items[static_cast<size_t>(slot)] == &b &&
           "a live behaviour's slot holds it");
    list.items[static_cast<size_t>(slot)] = nullptr;
    b.passSlot_[k] = -1;
    ++list.holes;
    if (iterating_ == 0 && list.holes * 2 > list.items.size()) Compact(static_cast<FramePass>(k));
  }
}

void World::Compact(FramePass pass) {
  const int k = static_cast<int>(pass);
  PassList& list = passes_[k];
  if (list.holes == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < list.items.size(); ++r)
    if (Behaviour* b = list.items[r]) {
      b->passSlot_[k] = static_cast<int>(w);
      list.items[w++] = b;
    }
  assert(list.items.size() - w == list.holes && "the hole count matches the empty slots");
  list.items.resize(w);
  list.holes = 0;
  CheckPassList(pass);
}

void World::CheckPassList([[maybe_unused]] FramePass pass) const {
#ifndef NDEBUG
  const int k = static_cast<int>(pass);
  const PassList& list = passes_[k];
  size_t empty = 0;
  for (size_t i = 0; i < list.items.size(); ++i) {
    const Behaviour* b = list.items[i];
    if (!b) {
      ++empty;
      continue;
    }
    assert(b->live_ && "every behaviour in a pass's list has run OnEnable");
    assert((b->passes_ & PassBit(pass)) && "every behaviour in a pass's list overrides its callback");
    assert(b->passSlot_[k] == static_cast<int>(i) && "a listed behaviour knows its slot");
  }
  assert(empty == list.holes && "the hole count matches the empty slots");
#endif
}

// Behaviours enabled during the pass join its list after the end it read at the start, and are
// called from the next pass on (they have not started yet in any case).
template <typename F>
void World::RunPass(FramePass pass, const char* name, F&& call) {
  ++iterating_;
  std::vector<Behaviour*>& items = passes_[static_cast<int>(pass)].items;
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = items[i]; b && b->started_) Call(*b, name, [&call, b] { call(*b); });
  --iterating_;
  Compact(pass);
}

void World::Forget(Behaviour& b) {
  if (b.startSlot_ >= 0) {
    assert(pendingStart_[static_cast<size_t>(b.startSlot_)] == &b && "a queued start's slot holds it");
    pendingStart_[static_cast<size_t>(b.startSlot_)] = nullptr;
    b.startSlot_ = -1;
  }
  if (b.batchSlot_ >= 0) {
    assert(batch_[static_cast<size_t>(b.batchSlot_)] == &b && "a batched behaviour's slot holds it");
    batch_[static_cast<size_t>(b.batchSlot_)] = nullptr;
    b.batchSlot_ = -1;
  }
}

int World::liveBehaviourCount() const { return liveCount_; }

// ---------------------------------------------------------------- destruction

void World::DestroyNow(Object& object) {
  if (auto* go = dynamic_cast<GameObject*>(&object)) return DestroyObjectNow(*go);
  if (auto* c = dynamic_cast<Component*>(&object)) {
    if (dynamic_cast<Transform*>(c)) {
      log::error("{}: a Transform cannot be destroyed; destroy its GameObject instead", c->gameObject().path());
      return;
    }
    return DestroyComponentNow(*c);
  }
  log::warning("Destroy: {} is not a scene object", object.typeName());
}

void World::DestroyObjectNow(GameObject& go) {
  if (go.destroying_) return;
  std::vector<GameObject*> order, fresh;
  std::vector<Behaviour*> behaviours;
  PostOrder(go, order);
  // Callbacks may add children to a dying object (or move objects in or out); those are swept up
  // by the next round. Without such a change the walk already made is still the subtree.
  for (;;) {
    fresh.clear();
    for (GameObject* g : order)
      if (!g->destroying_) fresh.push_back(g);
    if (fresh.empty()) break;
    const std::uint64_t edits = hierarchyEdits_;
    for (GameObject* g : fresh) g->destroying_ = true;
    for (GameObject* g : fresh) {
      behaviours.clear();
      for (auto& c : g->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
      for (Behaviour* b : behaviours) {
        b->destroying_ = true;
        Refresh(*b);
        scheduler_.StopOwnedBy(b);
        Forget(*b);
        if (b->awoken_) Call(*b, "OnDestroy", [&] { b->OnDestroy(); });
      }
    }
    if (hierarchyEdits_ == edits) break;
    order.clear();
    PostOrder(go, order);
  }
  // Detach, then free children first.
  go.transform_->Unlink();
  for (GameObject* g : order) {
    Scene* s = g->scene_;
    auto owned = s->Release(*g);
    owned.reset();
  }
}

void World::DestroyComponentNow(Component& c) {
  GameObject& go = c.gameObject();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    if (b->destroying_) return;
    b->destroying_ = true;
    Refresh(*b);
    scheduler_.StopOwnedBy(b);
    Forget(*b);
    if (b->awoken_) Call(*b, "OnDestroy", [&] { b->OnDestroy(); });
  }
  auto& list = go.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------- scenes

void World::UnloadScene(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  for (auto& s : subsystems_) s->SceneUnloading(*scene);
  while (!scene->roots_.empty()) {
    GameObject& root = scene->roots_.front()->gameObject();
    if (root.destroying_) {  // should not happen; never loop forever
      scene->roots_.erase(scene->roots_.begin());
      continue;
    }
    DestroyObjectNow(root);
  }
  scene.reset();
}

void World::BuildScene(Scene& scene) {
  if (!builder_) {
    log::error("no scene builder is installed: scene {} stays empty", scene.path());
    return;
  }
  BeginBatch();
  try {
    builder_(scene);
  } catch (...) {
    for (Behaviour* b : batch_)
      if (b) b->batchSlot_ = -1;
    batch_.clear();
    batchMarks_.clear();
    batchDepth_ = 0;
    throw;
  }
  EndBatch();
}

void World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    log::error("LoadScene: build index {} is outside the build list (0..{})", buildIndex, sceneCount() - 1);
    return;
  }
  pendingLoad_ = PendingLoad{settings_.scenes[static_cast<size_t>(buildIndex)], buildIndex};
}

void World::LoadSceneFile(std::string contentPath) {
  auto it = std::find(settings_.scenes.begin(), settings_.scenes.end(), contentPath);
  int index = it == settings_.scenes.end() ? -1 : static_cast<int>(it - settings_.scenes.begin());
  pendingLoad_ = PendingLoad{std::move(contentPath), index};
}

void World::LoadSceneNow(int buildIndex) {
  LoadScene(buildIndex);
  DoPendingLoad();
}

void World::LoadSceneFileNow(std::string contentPath) {
  LoadSceneFile(std::move(contentPath));
  DoPendingLoad();
}

void World::DoPendingLoad() {
  if (!pendingLoad_) return;
  PendingLoad p = std::move(*pendingLoad_);
  pendingLoad_.reset();
  UnloadScene(active_);
  active_ = std::make_unique<Scene>(*this, p.path, p.buildIndex);
  BuildScene(*active_);
}

// ---------------------------------------------------------------- frame

void World::AddSubsystem(std::unique_ptr<Subsystem> s) { subsystems_.push_back(std::move(s)); }

void World::AdvanceTime(float unscaledDt) {
  if (!(unscaledDt >= 0.f)) unscaledDt = 0.f;
  time_.unscaledDeltaTime = unscaledDt;
  time_.unscaledTime += unscaledDt;
  time_.deltaTime = std::min(unscaledDt, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  ++time_.frameCount;
  clock_.time = time_.time;
  clock_.unscaledTime = time_.unscaledTime;
  clock_.frame = time_.frameCount;
}

void World::RunFixedSteps() {
  const double step = std::max(time_.fixedDeltaTime, 1e-4f);
  fixedAccumulator_ += time_.deltaTime;
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    RunPass(FramePass::FixedUpdate, "FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
    for (auto& s : subsystems_) s->FixedStep(static_cast<float>(step));
    time_.inFixedStep = false;
  }
}

// In queue order; behaviours queued by a Start run in this pass too, after those queued before.
void World::RunStartPass() {
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = std::exchange(pendingStart_[i], nullptr);
    if (!b) continue;  // destroyed meanwhile
    b->startSlot_ = -1;
    if (b->started_ || !b->live_) continue;
    b->started_ = true;
    Call(*b, "Start", [b] { b->Start(); });
  }
  pendingStart_.clear();
  for (auto& s : subsystems_) s->BeforeUpdate();
}

void World::RunUpdate() {
  RunPass(FramePass::Update, "Update", [](Behaviour& b) { b.Update(); });
}

void World::RunRoutinesAndLate() {
  scheduler_.Resume();
  for (auto& s : subsystems_) s->AfterRoutines(time_.deltaTime);
  RunPass(FramePass::LateUpdate, "LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
}

void World::EndOfFrame() {
  while (!destroyQueue_.empty()) {
    destroyBuffer_.swap(destroyQueue_);
    for (auto& r : destroyBuffer_)
      if (Object* o = r.get()) DestroyNow(*o);
    destroyBuffer_.clear();
  }
  DoPendingLoad();
}

void World::RunFrame(float unscaledDt, const FrameHooks& hooks) {
  AdvanceTime(unscaledDt);
  if (hooks.input) hooks.input();
  RunFixedSteps();
  RunStartPass();
  RunUpdate();
  RunRoutinesAndLate();
  if (hooks.render) hooks.render();
  EndOfFrame();
}

}  // namespace engine
