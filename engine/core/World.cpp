#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
World* g_current = nullptr;

void PostOrder(GameObject& go, std::vector<GameObject*>& out) {
  for (Transform* c : go.transform().children()) PostOrder(c->gameObject(), out);
  out.push_back(&go);
}
}  // namespace

World::World(ProjectSettings settings) : settings_(std::move(settings)), scheduler_(&clock_) {
  previous_ = g_current;
  g_current = this;
  time_.fixedDeltaTime = settings_.fixedDeltaTime;
  time_.maximumDeltaTime = settings_.maximumDeltaTime;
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
  if (parent) {
    go.transform_->parent_ = parent;
    parent->children_.push_back(go.transform_);
    go.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  } else {
    scene.AddRoot(*go.transform_);
  }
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
  root.scene().RemoveRoot(root.transform());
  MoveToScene(root, *persistent_);
  persistent_->AddRoot(root.transform());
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
  if (batchDepth_ > 0) {
    if (!b.batchQueued_) {
      b.batchQueued_ = true;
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
    if (!b.started_ && !b.startQueued_) {
      b.startQueued_ = true;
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
  std::vector<Behaviour*> changed;
  auto recompute = [&](auto& self, GameObject& go) -> void {
    Transform* p = go.transform_->parent_;
    bool now = go.activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : true);
    if (now == go.activeInHierarchy_) return;  // nothing below changes either
    go.activeInHierarchy_ = now;
    for (auto& c : go.components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) changed.push_back(b);
    for (Transform* child : go.transform_->children_) self(self, child->gameObject());
  };
  recompute(recompute, root);
  // Each Refresh re-reads the real state, so callbacks that change activity again stay consistent.
  for (Behaviour* b : changed) Refresh(*b);
}

void World::EndBatch() {
  if (batchDepth_ <= 0 || --batchDepth_ > 0) return;
  auto items = std::move(batch_);
  batch_.clear();
  for (Behaviour* b : items) {
    b->batchQueued_ = false;
    Refresh(*b);
  }
}

void World::AddLive(Behaviour& b) {
  b.activeIndex_ = static_cast<int>(live_.size());
  live_.push_back(&b);
}

void World::RemoveLive(Behaviour& b) {
  if (b.activeIndex_ < 0) return;
  live_[static_cast<size_t>(b.activeIndex_)] = nullptr;
  b.activeIndex_ = -1;
  ++holes_;
  if (iterating_ == 0) Compact();
}

void World::Compact() {
  if (holes_ == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < live_.size(); ++r)
    if (Behaviour* b = live_[r]) {
      b->activeIndex_ = static_cast<int>(w);
      live_[w++] = b;
    }
  live_.resize(w);
  holes_ = 0;
}

void World::Forget(Behaviour& b) {
  for (auto* list : {&pendingStart_, &startBuffer_})
    std::replace(list->begin(), list->end(), &b, static_cast<Behaviour*>(nullptr));
  batch_.erase(std::remove(batch_.begin(), batch_.end(), &b), batch_.end());
  b.startQueued_ = b.batchQueued_ = false;
}

int World::liveBehaviourCount() const { return static_cast<int>(live_.size()) - holes_; }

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
  std::vector<GameObject*> order;
  // Callbacks may add children to a dying object; those are swept up by the next round.
  for (;;) {
    order.clear();
    PostOrder(go, order);
    std::vector<GameObject*> fresh;
    for (GameObject* g : order)
      if (!g->destroying_) fresh.push_back(g);
    if (fresh.empty()) break;
    for (GameObject* g : fresh) g->destroying_ = true;
    for (GameObject* g : fresh) {
      std::vector<Behaviour*> behaviours;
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
  }
  // Detach, then free children first.
  if (Transform* p = go.transform_->parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), go.transform_), sib.end());
  } else {
    go.scene_->RemoveRoot(*go.transform_);
  }
  order.clear();
  PostOrder(go, order);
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
    for (Behaviour* b : batch_) b->batchQueued_ = false;
    batch_.clear();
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
    ++iterating_;
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i)
      if (Behaviour* b = live_[i]; b && b->started_) Call(*b, "FixedUpdate", [b] { b->FixedUpdate(); });
    --iterating_;
    Compact();
    for (auto& s : subsystems_) s->FixedStep(static_cast<float>(step));
    time_.inFixedStep = false;
  }
}

void World::RunStartPass() {
  while (!pendingStart_.empty()) {
    startBuffer_.swap(pendingStart_);
    for (size_t i = 0; i < startBuffer_.size(); ++i) {
      Behaviour* b = startBuffer_[i];
      if (!b) continue;
      b->startQueued_ = false;
      if (b->started_ || !b->live_) continue;
      b->started_ = true;
      Call(*b, "Start", [b] { b->Start(); });
    }
    startBuffer_.clear();
  }
  for (auto& s : subsystems_) s->BeforeUpdate();
}

void World::RunUpdate() {
  ++iterating_;
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = live_[i]; b && b->started_) Call(*b, "Update", [b] { b->Update(); });
  --iterating_;
  Compact();
}

void World::RunRoutinesAndLate() {
  scheduler_.Resume();
  for (auto& s : subsystems_) s->AfterRoutines(time_.deltaTime);
  ++iterating_;
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = live_[i]; b && b->started_) Call(*b, "LateUpdate", [b] { b->LateUpdate(); });
  --iterating_;
  Compact();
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
