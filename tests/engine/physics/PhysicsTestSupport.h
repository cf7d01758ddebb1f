#pragma once
// A world with physics installed and small builders for bodies and colliders.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "tests/support/VectorAsserts.h"

#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace engine::testing {



constexpr int kRopeHeadLayer = 8;
constexpr int kGhostLayer = 9;

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  static ProjectSettings Settings() {
    ProjectSettings s;
    s.layers[8] = "RopeHead";
    s.layers[9] = "Ghost";
    s.ignoreCollisions = {{kRopeHeadLayer, 0}};
    return s;
  }

  PhysicsTest() : world(Settings()) { physics::Install(world); }

  physics::PhysicsWorld& physicsWorld() { return *physics::PhysicsWorld::Find(world); }

  GameObject& Make(const std::string& name, const Vector3& position = Vector3(0.f), Transform* parent = nullptr) {
    GameObject& go = world.CreateGameObject(name, parent);
    go.transform().SetPosition(position);
    return go;
  }
  // A static box of `size` centred at `position`.
  BoxCollider& StaticBox(const std::string& name, const Vector3& position, const Vector3& size) {
    auto& box = Make(name, position).AddComponent<BoxCollider>();
    box.SetSize(size);
    return box;
  }
  // The usual ground: top face at y = 0.
  BoxCollider& Ground() { return StaticBox("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40)); }
  Rigidbody& DynamicBox(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.f),
                        float mass = 1.f) {
    GameObject& go = Make(name, position);
    go.AddComponent<BoxCollider>().SetSize(size);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    return rb;
  }
  Rigidbody& FreeBody(const std::string& name, const Vector3& position = Vector3(0.f)) {
    auto& rb = DynamicBox(name, position);
    rb.SetUseGravity(false);
    return rb;
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.RunFrame(kDt);
  }

  World world;
};

}  // namespace engine::testing

