#pragma once
// A world with physics and ropes installed, and builders for ropes, cursors and attachments.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/RopeSystem.h"

#include "tests/support/VectorAsserts.h"

#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include <cmath>
#include <string>

namespace engine::testing {



struct RopeSpec {
  Vector3 start{0.f, 8.f, 0.f};
  Vector3 end{0.f, 0.f, 0.f};
  float resolution = 0.25f;
  float mass = 1.f;
  float compliance = 4e-4f;
  float damping = 0.1f;
};

class RopeWorldTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  RopeWorldTest() {
    physics::Install(world);
    rope::Install(world);
  }

  GameObject& Make(const std::string& name, const Vector3& position = Vector3(0.f), Transform* parent = nullptr) {
    GameObject& go = world.CreateGameObject(name, parent);
    go.transform().SetPosition(position);
    return go;
  }
  // A rope object at the origin whose start and end are the given world points (set before it wakes).
  Rope& MakeRope(const std::string& name, const RopeSpec& spec = {}) {
    world.BeginBatch();
    GameObject& go = Make(name);
    Rope& rope = go.AddComponent<Rope>();
    rope.SetStart(spec.start);
    rope.SetEnd(spec.end);
    rope.SetResolution(spec.resolution);
    rope.SetMass(spec.mass);
    rope.SetStretchCompliance(spec.compliance);
    rope.SetDamping(spec.damping);
    world.EndBatch();
    return rope;
  }
  ParticleAttachment& Attach(Rope& rope, ParticleGroup group, Transform* target,
                             AttachmentType type = AttachmentType::Static) {
    auto& a = rope.gameObject().AddComponent<ParticleAttachment>();
    a.SetParticleGroup(group);
    a.SetTarget(target);
    a.SetAttachmentType(type);
    return a;
  }
  Rigidbody& Body(const std::string& name, const Vector3& position, float mass, bool kinematic,
                  const Vector3& size = Vector3(1.f)) {
    world.BeginBatch();
    GameObject& go = Make(name, position);
    go.AddComponent<BoxCollider>().SetSize(size);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    rb.SetIsKinematic(kinematic);
    world.EndBatch();
    return rb;
  }
  void Step(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }
  rope::RopeSystem& ropes() { return *rope::RopeSystem::Find(world); }

  World world;
};

}  // namespace engine::testing
