/*
 * Simulates rigid bodies for a World by driving one PhysicsScene per engine scene, and answers
 * ray, sphere-sweep and overlap queries across them. FixedStep takes every listed scene through a
 * stage before the next stage starts, and calls the step listeners before and after integration.
 * Scenes join the list on demand in SceneOf and leave it through SceneUnloading or PruneScenes.
 * Queries first push moved transforms into Bullet, then gather hits from the listed scenes and put
 * them in a defined order.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine::physics {

namespace {
// Rays and sweeps of unlimited length stop this far away.
constexpr float kFarAway = 1e5f;

// A result of 0 makes the casts return without searching. NaN is tested first because
// std::min(NaN, kFarAway) gives NaN, which would slip past the callers' len <= 0 check. For
// example -1 becomes 0 and infinity becomes 1e5.
float QueryLength(float maxDistance) {
  if (std::isnan(maxDistance) || maxDistance < 0.f) return 0.f;
  return std::min(maxDistance, kFarAway);
}
}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world), gravity_(world.settings().gravity) {
  // Settings go through the setters, so a configured 0 becomes 1 substep and 50 becomes 16.
  SetSubsteps(world.settings().physicsSubsteps);
  SetSolverIterations(world.settings().solverIterations);
  queryHits_.reserve(32);  // an overlap query's first use allocates nothing
  // Pairs outside 0..31 are dropped here without the warning that IgnoreLayerCollision would log.
  for (auto [a, b] : world.settings().ignoreCollisions)
    if (a >= 0 && a < 32 && b >= 0 && b < 32) IgnoreLayerCollision(a, b, true);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find(World& world) { return world.GetSubsystem<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (PhysicsWorld* p = Find(world)) return *p;
  auto p = std::make_unique<PhysicsWorld>(world);
  // The reference is taken before the move, since p is empty afterwards.
  PhysicsWorld& ref = *p;
  world.AddSubsystem(std::move(p));
  return ref;
}

// ---------------------------------------------------------------- listeners

PhysicsWorld::ListenerId PhysicsWorld::AddStepListener(StepListener listener, StepPhase phase) {
  // Counting starts at 1, which keeps 0 free to mean no listener.
  ListenerId id = ++nextListener_;
  listeners_.push_back({id, phase, std::make_shared<const StepListener>(std::move(listener))});
  return id;
}

void PhysicsWorld::RemoveStepListener(ListenerId id) {
  // An unknown id removes nothing. A listener removed while a snapshot is being run still gets its
  // call, because the snapshot shares ownership of the function.
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; }),
                   listeners_.end());
}

void PhysicsWorld::RunListeners(StepPhase phase, float dt) {
  // A snapshot, so that listeners added or removed by a listener count from the next step. A step
  // run from inside a listener (nested) takes a snapshot of its own.
  std::vector<std::shared_ptr<const StepListener>> nested;
  // Only the outermost run may use running_. A nested run would append to and then clear the list
  // that the outer loop is still walking.
  auto& run = runDepth_ == 0 ? running_ : nested;
  // Empty functions are left out, since calling an empty std::function throws.
  for (const Listener& l : listeners_)
    if (l.phase == phase && l.fn && *l.fn) run.push_back(l.fn);
  ++runDepth_;
  for (size_t i = 0; i < run.size(); ++i) {
    // Catching per listener lets the rest run and ensures runDepth_ is lowered again; otherwise
    // later steps would be taken for nested ones.
    try {
      (*run[i])(dt);
    } catch (const std::exception& e) {
      log::error("physics step listener: {}", e.what());
    } catch (...) {
      log::error("physics step listener: unknown exception");
    }
  }
  --runDepth_;
  run.clear();
}

// ---------------------------------------------------------------- settings

void PhysicsWorld::SetSubsteps(int n) { substeps_ = std::clamp(n, 1, 16); }

void PhysicsWorld::SetSolverIterations(int n) { solverIterations_ = std::clamp(n, 1, 200); }

void PhysicsWorld::SetGravity(const Vector3& g) {
  gravity_ = g;
  for (auto& s : scenes_) {
    btDiscreteDynamicsWorld& w = s->dynamics();
    for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
      btRigidBody* b = btRigidBody::upcast(w.getCollisionObjectArray()[i]);
      auto* info = b ? static_cast<ObjectInfo*>(b->getUserPointer()) : nullptr;
      // Objects that are not rigid bodies, carry no record or are not dynamic are passed over. For
      // the others, ApplyBodyProperties brings the body in line with the new gravity_.
      if (!info || !info->body || !info->dynamic) continue;
      s->ApplyBodyProperties(*info->body, false);
    }
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::warning("IgnoreLayerCollision: layers {} and {} are outside 0..31", a, b);
    return;
  }
  auto set = [&](int i, int j) {
    // Both directions are written, so the table stays symmetric: ignoring 3 and 5 sets bit 5 of
    // ignore_[3] and bit 3 of ignore_[5]. The shift is unsigned because j may be 31.
    if (ignore)
      ignore_[i] |= 1u << j;
    else
      ignore_[i] &= ~(1u << j);
  };
  set(a, b);
  set(b, a);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // Layers out of range count as not ignored, so LayersCollide answers true for them.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (ignore_[a] >> b) & 1u;
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return !GetIgnoreLayerCollision(a, b); }

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction q) const {
  if (q == QueryTriggerInteraction::Ignore) return false;
  if (q == QueryTriggerInteraction::Collide) return true;
  // UseGlobal-style values, meaning anything but Ignore and Collide, fall back to the world-wide
  // setting.
  return queriesHitTriggers_;
}

// ---------------------------------------------------------------- scenes

PhysicsScene& PhysicsWorld::SceneOf(GameObject& go) {
  Scene* scene = &go.scene();
  for (auto& s : scenes_)
    if (s->scene() == scene) return *s;
  // The scenes are held by pointer, so a returned reference survives growth of this vector. It
  // ends when the scene is pruned, or freed after unloading.
  scenes_.push_back(std::make_unique<PhysicsScene>(*this, *scene));
  return *scenes_.back();
}

void PhysicsWorld::SceneUnloading(Scene& scene) {
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
    if ((*it)->scene() == &scene) {
      (*it)->Detach();
      // Freed at the next step: the unload may come from inside one of its own callbacks.
      retired_.push_back(std::move(*it));
      // The slot holds null after the move and must go at once, because other loops dereference
      // each entry. Erasing invalidates the iterator, hence the return.
      scenes_.erase(it);
      return;
    }
}

void PhysicsWorld::PruneScenes() {
  retired_.clear();
  Scene* active = &world_.activeScene();
  Scene* persistent = &world_.persistentScene();
  // The active and persistent scenes keep their Bullet world even when empty; others are dropped
  // once nothing is registered in them.
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                               [&](auto& s) { return s->empty() && s->scene() != active && s->scene() != persistent; }),
                scenes_.end());
}

// ---------------------------------------------------------------- step

void PhysicsWorld::FixedStep(float dt) {
  ++steps_;
  PruneScenes();
  // These loops use an index because SceneOf may append to scenes_ while one runs, which would
  // invalidate iterators.
  for (size_t i = 0; i < scenes_.size(); ++i) scenes_[i]->SyncTransforms();
  for (size_t i = 0; i < scenes_.size(); ++i) scenes_[i]->PrepareStep(dt);
  RunListeners(StepPhase::BeforeBodies, dt);
  for (size_t i = 0; i < scenes_.size(); ++i) scenes_[i]->Integrate(dt, substeps_);
  for (size_t i = 0; i < scenes_.size(); ++i) scenes_[i]->WriteBack();
  RunListeners(StepPhase::AfterBodies, dt);
  for (size_t i = 0; i < scenes_.size(); ++i) scenes_[i]->AfterStep();
}

void PhysicsWorld::SyncTransforms() {
  for (size_t i = 0; i < scenes_.size(); ++i) scenes_[i]->SyncTransforms();
}

// ---------------------------------------------------------------- queries

namespace {
void SortByDistance(std::vector<std::pair<float, RaycastHit>>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.second.distance < b.second.distance; });
}
// The hit a stable sort by distance puts first (the first of the nearest), without sorting.
const RaycastHit& Nearest(const std::vector<std::pair<float, RaycastHit>>& hits) {
  // The list must not be empty, as the result is dereferenced. On a tie min_element returns the
  // earliest entry.
  return std::min_element(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.second.distance < b.second.distance; })
      ->second;
}
}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction q) {
  Vector3 d = math::Normalized(direction);
  float len = QueryLength(maxDistance);
  // One sum checks the whole origin: a NaN or infinite component makes it non-finite.
  if (d == Vector3(0.f) || len <= 0.f || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  SyncTransforms();
  PhysicsScene::QueryFilter f{layerMask, HitsTriggers(q), nullptr};
  std::vector<std::pair<float, RaycastHit>>& hits = castHits_;
  hits.clear();
  for (auto& s : scenes_) s->RayHits(ToBt(origin), ToBt(origin + d * len), f, true, hits);
  if (hits.empty()) return false;
  // Callers that only need a yes or no may pass a null hit.
  if (hit) *hit = Nearest(hits);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  Vector3 d = math::Normalized(direction);
  float len = QueryLength(maxDistance);
  if (d == Vector3(0.f) || len <= 0.f || !std::isfinite(origin.x + origin.y + origin.z)) return out;
  SyncTransforms();
  PhysicsScene::QueryFilter f{layerMask, HitsTriggers(q), nullptr};
  std::vector<std::pair<float, RaycastHit>> hits;
  for (auto& s : scenes_) s->RayHits(ToBt(origin), ToBt(origin + d * len), f, false, hits);
  SortByDistance(hits);
  // One hit per collider (the nearest).
  for (const auto& entry : hits) {
    const RaycastHit& h = entry.second;  // a named reference: clang 14 cannot capture a structured binding
    // The hits are sorted by now, so the first one seen for a collider is its nearest: A at 2, B
    // at 3, A at 5 gives A at 2, B at 3.
    if (std::none_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.collider; })) out.push_back(h);
  }
  return out;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction q) {
  Vector3 d = math::Normalized(direction);
  float len = QueryLength(maxDistance);
  // Written as a negation so that a NaN radius is refused along with zero and negative ones.
  if (d == Vector3(0.f) || len <= 0.f || !(radius > 0.f) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  SyncTransforms();
  PhysicsScene::QueryFilter f{layerMask, HitsTriggers(q), nullptr};
  std::vector<std::pair<float, RaycastHit>>& hits = castHits_;
  hits.clear();
  for (auto& s : scenes_) s->SphereHits(ToBt(origin), ToBt(origin + d * len), radius, f, hits);
  if (hits.empty()) return false;
  if (hit) *hit = Nearest(hits);
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction q) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, layerMask, q, out);
  return out;
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q,
                                 std::vector<Collider*>& out) {
  // Cleared before the argument checks, so a refused query leaves no earlier results in the
  // caller's list.
  out.clear();
  if (!(radius > 0.f) || !std::isfinite(center.x + center.y + center.z)) return;
  SyncTransforms();
  btSphereShape sphere(radius);
  // The probe is not added to a Bullet world. It only points at the sphere, so both must outlive
  // the Overlaps calls.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  PhysicsScene::QueryFilter f{layerMask, HitsTriggers(q), nullptr};
  std::vector<ColliderRecord*>& recs = queryHits_;
  recs.clear();
  for (auto& s : scenes_) s->Overlaps(probe, f, recs);
  // Sorting by serial gives a repeatable order and puts repeated records side by side, which
  // std::unique needs to remove them.
  std::sort(recs.begin(), recs.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
  recs.erase(std::unique(recs.begin(), recs.end()), recs.end());
  for (ColliderRecord* r : recs) out.push_back(r->collider);
}

}  // namespace engine::physics
