#pragma once
// Engine-internal: one scene's Bullet world and the records that tie physics components to Bullet
// objects. Components hold a pointer to their record while they are registered (enabled and
// active); the scene owns every Bullet object.
//
// Frames: a body's object frame O is its Rigidbody transform's world position and rotation
// (unscaled). Bullet's body frame is O∘Π, with Π the principal frame of the compound (centre of
// mass, principal axes of inertia) relative to O. Compound members are placed relative to O.
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class Joint;
class Rigidbody;
class Scene;
}  // namespace engine

namespace engine::physics {

class PhysicsWorld;
class PhysicsScene;
struct BodyRecord;
struct ColliderRecord;

enum class ObjectKind { Body, Static, Trigger };

// The user pointer of every Bullet collision object of a scene.
struct ObjectInfo {
  ObjectKind kind = ObjectKind::Static;
  BodyRecord* body = nullptr;          // kind Body
  ColliderRecord* collider = nullptr;  // kinds Static and Trigger
  int layer = 0;
  bool dynamic = false;  // a simulated (non-kinematic, non-frozen) body
};

// A collider's size in world units, as last built.
struct ShapeSize {
  ColliderShape type = ColliderShape::Box;
  Vector3 half{0.f};  // box half extents
  float radius = 0.f;
  float height = 0.f;  // capsule: end to end
  int axis = 1;
  bool Near(const ShapeSize& o) const;
};

struct ColliderRecord {
  Collider* collider = nullptr;
  PhysicsScene* scene = nullptr;
  std::uint64_t serial = 0;
  BodyRecord* owner = nullptr;                 // the attached body (member or moving trigger)
  bool trigger = false;                        // as placed
  bool member = false;                         // part of owner's compound
  std::unique_ptr<btCollisionShape> shape;     // null while degenerate; user pointer: this record
  ShapeSize size;
  bool degenerateWarned = false;
  std::unique_ptr<btCollisionObject> object;   // standalone (static or trigger)
  ObjectInfo info;
  btTransform local = btTransform::getIdentity();  // member: pose relative to the owner's object frame
  std::uint32_t version = 0;
  bool fresh = true;   // not yet placed
  bool dirty = true;   // fields changed: re-place at the next sync
  bool settled = false;  // during a write-back: placed and unmoved since, so the write moves it with its owner
  int layer = 0;

  btCollisionObject* queryObject() const;  // the Bullet object that carries this collider
};

struct BodyRecord {
  Rigidbody* rb = nullptr;
  PhysicsScene* scene = nullptr;
  std::uint64_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRecord*> members;     // by serial
  btTransform principal = btTransform::getIdentity();
  btVector3 inertiaPerMass{1.f / 6.f, 1.f / 6.f, 1.f / 6.f};
  ObjectInfo info;
  std::uint32_t version = 0;
  bool shapeDirty = true;
  bool inWorld = false;
  int depth = 0;
  int layer = 0;
  // kinematic motion through the next step
  btTransform stepStart = btTransform::getIdentity();
  btTransform stepTarget = btTransform::getIdentity();
  bool moving = false;
  bool movePending = false, moveWrite = false;
  bool movePosSet = false, moveRotSet = false;
  Vector3 movePos{0.f};
  Quaternion moveRot{1.f, 0.f, 0.f, 0.f};
  btTransform lastGood = btTransform::getIdentity();
  bool warnedEmpty = false;

  bool kinematicLike() const;  // kinematic or frozen: moves only where told
};

struct JointRecord {
  Joint* joint = nullptr;
  PhysicsScene* scene = nullptr;
  std::uint64_t serial = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRecord* own = nullptr;
  BodyRecord* connected = nullptr;  // nullptr: the world
  bool dirty = true;
  bool framesValid = false;
  btTransform ownFrame = btTransform::getIdentity();   // in the own body's object frame
  btTransform connFrame = btTransform::getIdentity();  // in the connected body's object frame, or world
  bool connectedToWorld = false;
  bool warnedNoBody = false, warnedNoConnected = false, warnedSelf = false, warnedAxis = false;
  bool broken = false;
};

class PhysicsScene {
 public:
  PhysicsScene(PhysicsWorld& owner, Scene& scene);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  Scene* scene() const { return scene_; }
  PhysicsWorld& physics() const { return owner_; }
  btDiscreteDynamicsWorld& dynamics() { return *world_; }
  bool empty() const { return bodies_.empty() && colliders_.empty() && joints_.empty(); }

  // --- registration (component OnEnable/OnDisable) ---
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddCollider(Collider& c);
  // Reports the exits of the collider's trigger pairs (unless the scene is going away).
  void RemoveCollider(Collider& c, bool reportExits = true);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  // Clears every component's link to this scene without callbacks (scene unload).
  void Detach();

  // --- changes ---
  void ColliderChanged(ColliderRecord& rec);
  void JointChanged(JointRecord& rec);
  void JointLimitsChanged(JointRecord& rec);
  // Mass, kinematic flag, gravity, constraints: applied to the live body at once.
  void ApplyBodyProperties(BodyRecord& rec, bool kinematicChanged);
  void Teleport(BodyRecord& rec, const Vector3& pos, const Quaternion& rot);
  void Freeze(BodyRecord& rec, const char* reason);
  void MarkStructureDirty() { structureDirty_ = true; }

  // --- the step ---
  void SyncStructure();
  void SyncTransforms();
  void PrepareStep(float dt);
  void Integrate(float dt, int substeps);
  // Moves a dynamic body by `move` and turns it by rotation vector `turn` about its centre of mass.
  void Shift(BodyRecord& b, const Vector3& move, const Vector3& turn);
  void WriteBack();
  void AfterStep();

  // --- queries ---
  // Calls `hit` for each collider along the segment (fraction 0..1) that passes the filters;
  // closestOnly lets Bullet prune farther candidates.
  struct QueryFilter {
    int layerMask = ~0;
    bool triggers = true;
    const ColliderRecord* only = nullptr;
  };
  void RayHits(const btVector3& from, const btVector3& to, const QueryFilter& f, bool closestOnly,
               std::vector<std::pair<float, RaycastHit>>& out);
  void SphereHits(const btVector3& from, const btVector3& to, float radius, const QueryFilter& f,
                  std::vector<std::pair<float, RaycastHit>>& out);
  void Overlaps(const btCollisionObject& probe, const QueryFilter& f, std::vector<ColliderRecord*>& out);

  // Pose helpers.
  static btTransform ObjectPose(const Transform& t);
  btTransform ColliderPose(const ColliderRecord& rec) const;  // world pose of the shape
  RaycastHit MakeHit(ColliderRecord& rec, const btVector3& point, const btVector3& normal, float distance) const;
  static ColliderRecord* LeafCollider(const btCollisionObject* obj, const btCollisionShape* shape, int childIndex);

 private:
  struct PairKey {
    std::uint64_t a, b;
    auto operator<=>(const PairKey&) const = default;
  };
  struct PairValue {
    Ref<Collider> a, b;
  };
  struct TriggerEvent {
    PairKey key;
    Ref<Collider> a, b;
    bool enter;
  };
  // An overlap found by a step's trigger pass: a has the lower serial.
  struct TriggerPair {
    PairKey key;
    ColliderRecord* a;
    ColliderRecord* b;
  };

  BodyRecord* FindOwner(Collider& c) const;
  void PlaceCollider(ColliderRecord& rec);
  void Unplace(ColliderRecord& rec);
  bool BuildShape(ColliderRecord& rec);
  void Invalidate(BodyRecord& rec);
  void BuildBody(BodyRecord& rec);
  void DropConstraint(JointRecord& rec);
  // Builds a dirty joint's constraint, in phases: which bodies it joins, where its frames sit on
  // them (once, while they stay valid), then the constraint itself.
  void BuildJoint(JointRecord& rec);
  struct JointEnds;
  bool FindJointEnds(JointRecord& rec, JointEnds& ends);
  void PlaceJointFrames(JointRecord& rec, const JointEnds& ends);
  void AddJointConstraint(JointRecord& rec, const JointEnds& ends);
  void DirtyJointsOf(BodyRecord* rec);
  void SortWriteOrder();
  void WarnIfNestedWithoutJoint(BodyRecord& b);
  void UpdateStandalonePose(ColliderRecord& rec);
  void WakeAround(const btCollisionObject& obj);
  void MigrateStrays();
  // The overlapping trigger pairs now, sorted by key, one entry a pair.
  void ComputeTriggerPairs(std::vector<TriggerPair>& out);
  bool CanReport(const ColliderRecord& trigger, const ColliderRecord& other) const;
  bool CanReport(const ColliderRecord& trigger, const btCollisionObject& other) const;
  static bool SettledByBounds(const ColliderRecord& trigger, const btCollisionObject& other,
                              std::vector<ColliderRecord*>& hits);
  void Dispatch(const std::vector<TriggerEvent>& events);
  void Send(const TriggerEvent& e);
  static void SendTo(Collider& self, Collider& other, bool enter);
  bool PairLive(const PairKey& k) const {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), k, [](const auto& p, const PairKey& key) { return p.first < key; });
    return it != pairs_.end() && it->first == k;
  }

  PhysicsWorld& owner_;
  Scene* scene_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btEmptyShape emptyShape_;

  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<JointRecord>> joints_;
  std::vector<BodyRecord*> writeOrder_;
  bool structureDirty_ = true;
  bool writeOrderDirty_ = true;
  bool syncing_ = false;
  bool detached_ = false;
  // Sorted by key, with room kept: a pair that starts overlapping allocates nothing.
  std::vector<std::pair<PairKey, PairValue>> pairs_;
  // Kept between steps so that a steady step's trigger pass allocates nothing.
  std::vector<TriggerPair> triggerNow_;
  std::vector<ColliderRecord*> triggerHits_;
  std::vector<TriggerEvent> triggerEvents_;
  float lastDt_ = 0.02f;
};

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion ToGlm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
bool Finite(const btVector3& v);
bool Finite(const btTransform& t);

}  // namespace engine::physics
