#include "engine/rope/RopeSystem.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/RopeRenderer.h"
#include "engine/rope/RopeRig.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace engine::rope {

namespace {
bool FiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void RegisterRopeTypes() {
  auto& r = content::ComponentRegistry::Instance();
  r.Register<Rope>();
  r.Register<RopeCursor>();
  r.Register<ParticleAttachment>();
  r.Register<RopeRig>();
  r.Register<RopeRenderer>();
}

void Install(World& world) { RopeSystem::Of(world); }

RopeSystem::RopeSystem(World& world) : world_(world), self_(std::make_shared<RopeSystem*>(this)) {
  std::weak_ptr<RopeSystem*> weak = self_;
  physics::PhysicsWorld::Of(world).AddStepListener(
      [weak](float dt) {
        if (auto p = weak.lock(); p && *p) (*p)->Step(dt);
      },
      physics::StepPhase::BeforeBodies);
}

RopeSystem::~RopeSystem() {
  // The physics world may already be gone; its listener finds this empty and does nothing.
  *self_ = nullptr;
}

RopeSystem* RopeSystem::Find(World& world) { return world.GetSubsystem<RopeSystem>(); }

RopeSystem& RopeSystem::Of(World& world) {
  if (RopeSystem* s = Find(world)) return *s;
  auto system = std::make_unique<RopeSystem>(world);
  RopeSystem& ref = *system;
  world.AddSubsystem(std::move(system));
  return ref;
}

void RopeSystem::SetSubsteps(int n) { substeps_ = std::clamp(n, 1, 64); }

void RopeSystem::Add(Rope& rope) {
  if (std::find(ropes_.begin(), ropes_.end(), &rope) == ropes_.end()) ropes_.push_back(&rope);
}

void RopeSystem::Remove(Rope& rope) { ropes_.erase(std::remove(ropes_.begin(), ropes_.end(), &rope), ropes_.end()); }

BodyProxy* RopeSystem::ProxyFor(Rigidbody& body) {
  for (size_t i = 0; i < proxiesUsed_; ++i)
    if (proxyBodies_[i] == &body) return proxyList_[i];
  const Vector3 com = body.worldCenterOfMass();
  const Vector3 v = body.velocity(), w = body.angularVelocity();
  if (!FiniteVector(com) || !FiniteVector(v) || !FiniteVector(w)) return nullptr;
  if (proxiesUsed_ == proxies_.size()) proxies_.emplace_back();
  BodyProxy& p = proxies_[proxiesUsed_++];
  // Drag was applied by the physics step before this listener; gravity comes in its integration.
  p.Begin(com, v, w, body.inverseMass(), body.inverseInertiaWorld(), body.useGravity() ? gravity_ : Vector3(0.f), 0.f,
          0.f);
  proxyBodies_.push_back(&body);
  proxyList_.push_back(&p);
  return &p;
}

void RopeSystem::Step(float dt) {
  ++steps_;
  proxiesUsed_ = 0;
  proxyBodies_.clear();
  proxyList_.clear();
  if (auto* pw = physics::PhysicsWorld::Find(world_))
    gravity_ = pw->gravity();
  else
    gravity_ = world_.settings().gravity;

  size_t used = 0;
  for (Rope* r : ropes_) {
    if (!r->isValid()) continue;
    if (used == chains_.size()) chains_.emplace_back();
    ChainStep& cs = chains_[used++];
    cs.chain = &r->chain();
    cs.anchors.clear();
    for (ParticleAttachment* a : r->attachments()) {
      Anchor anchor;
      if (a->isActiveAndEnabled() && a->Prepare(anchor, *this, dt)) cs.anchors.push_back(anchor);
    }
  }
  StepSettings settings;
  settings.dt = dt;
  settings.substeps = substeps_;
  settings.gravity = gravity_;
  rope::Step(std::span<ChainStep>(chains_.data(), used), std::span<BodyProxy* const>(proxyList_), settings);

  for (Rope* r : ropes_)
    if (r->isValid() && !r->chain().finite()) r->RecoverFromNonFinite();
  // The ropes' pull, spread over the step as the proxies took it: a force and a torque for the
  // physics integration that follows, which then ends the step at the proxy's velocities. Where
  // the proxy ended is handed over as well: the body is moved by what that integration misses of
  // it, so the ropes find the body next step where they left it (contacts and joints act on top).
  const int bodySubsteps = physics::PhysicsWorld::Of(world_).substeps();
  for (size_t i = 0; i < proxiesUsed_; ++i) {
    const BodyProxy& p = *proxyList_[i];
    const BodyProxy::PoseError missed = p.MissedPose(dt, bodySubsteps);
    if (!FiniteVector(p.linearImpulse) || !FiniteVector(p.angularImpulse) || !FiniteVector(missed.move) || !FiniteVector(missed.turn))
      continue;  // a rope that blew up gives nothing
    Rigidbody& body = *proxyBodies_[i];
    body.AddForce(p.linearImpulse / dt, ForceMode::Force);
    body.AddTorque(p.angularImpulse / dt, ForceMode::Force);
    body.ShiftAfterStep(missed.move, missed.turn);
  }
}

void RopeSystem::BeforeUpdate() {
  for (Rope* r : ropes_)
    for (ParticleAttachment* a : r->attachments()) a->NoteFrameStart();
}

void RopeSystem::AfterRoutines(float) {
  for (Rope* r : ropes_)
    for (ParticleAttachment* a : r->attachments()) a->NoteRoutinePhase();
}

}  // namespace engine::rope
