#pragma once
// The peer of our rope: a Bullet soft-body rope of N particles hanging from a fixed point with a
// rigid load anchored to its last particle, in its own Bullet world. Used to compare cost per step
// and strain at hover with the engine's rope under the same load, in the same benchmark run.
//
//   bench::SoftRopePeer peer(32);          // 32 particles, 8 units, rope mass 1, load 100
//   for (int i = 0; i < 150; ++i) peer.Step(0.02f);
//   peer.strain();                         // current length ÷ rest length
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <memory>

namespace bench {

class SoftRopePeer {
 public:
  explicit SoftRopePeer(int particles, float length = 8.f, float ropeMass = 1.f, float loadMass = 100.f,
                        int iterations = 16)
      : length_(length) {
    config_ = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btSoftRigidDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world_->getWorldInfo();
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_broadphase = broadphase_.get();
    info.m_dispatcher = dispatcher_.get();
    info.m_sparsesdf.Initialize();

    const btVector3 top(0, length, 0), bottom(0, 0, 0);
    rope_ = btSoftBodyHelpers::CreateRope(info, top, bottom, particles - 2, 1);  // first particle fixed
    rope_->m_cfg.piterations = iterations;
    rope_->m_cfg.kDP = 0.05f;  // some damping, so that the load comes to hover
    rope_->m_materials[0]->m_kLST = 1.f;
    rope_->setTotalMass(ropeMass);
    world_->addSoftBody(rope_);

    box_ = std::make_unique<btBoxShape>(btVector3(0.5f, 0.1f, 1.1f));
    btVector3 inertia;
    box_->calculateLocalInertia(loadMass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(loadMass, nullptr, box_.get(), inertia);
    ci.m_startWorldTransform.setOrigin(btVector3(0, -0.1f, 0));
    load_ = std::make_unique<btRigidBody>(ci);
    load_->setActivationState(DISABLE_DEACTIVATION);
    world_->addRigidBody(load_.get());
    rope_->appendAnchor(rope_->m_nodes.size() - 1, load_.get());
  }
  ~SoftRopePeer() {
    world_->removeRigidBody(load_.get());
    world_->removeSoftBody(rope_);
    delete rope_;
  }
  SoftRopePeer(const SoftRopePeer&) = delete;
  SoftRopePeer& operator=(const SoftRopePeer&) = delete;

  void Step(float dt) { world_->stepSimulation(dt, 1, dt); }

  // Length along the particles ÷ the rest length.
  float strain() const {
    float len = 0.f;
    for (int i = 1; i < rope_->m_nodes.size(); ++i) len += (rope_->m_nodes[i].m_x - rope_->m_nodes[i - 1].m_x).length();
    return len / length_;
  }
  float loadHeight() const { return load_->getWorldTransform().getOrigin().y(); }
  int particles() const { return rope_->m_nodes.size(); }

 private:
  float length_;
  std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btSoftRigidDynamicsWorld> world_;
  btSoftBody* rope_ = nullptr;
  std::unique_ptr<btBoxShape> box_;
  std::unique_ptr<btRigidBody> load_;
};

}  // namespace bench
