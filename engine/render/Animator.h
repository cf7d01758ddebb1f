#pragma once
// Plays simple procedural clips on transforms below (or at) its object, and holds named float
// parameters that drive them.
//
//   spin:  turns the target about an axis of its own at degreesPerSecond × speed (a rotor). The
//          target's local rotation when the clip first plays is the rest pose the spin turns from.
//   blend: sets the target's local pose to the interpolation between two poses by a parameter,
//          clamped to 0..1. Rotations are Euler angles interpolated as written, so a sweep of more
//          than 180° goes the way it was authored. Pose parts given on neither side are left alone;
//          a part given on one side only blends with the target's pose when the clip first played.
//
// Animators advance once a frame, after routines, by the scaled frame time × speed, through the
// subsystem engine::render::Install adds to a World. A disabled animator, or one on an inactive
// object, does not advance. Targets are paths from the animator's object ("./Rotor", "../Arm",
// "/Root/Child", "" for the object itself), resolved when the clip first plays and again whenever
// the target is gone.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::content {
class FieldTable;
}

namespace engine {

struct AnimationPose {
  std::optional<Vector3> position;
  std::optional<Vector3> rotation;  // Euler degrees
  std::optional<Vector3> scale;
  bool operator==(const AnimationPose&) const = default;
};

struct SpinClip {
  std::string target;
  Vector3 axis{0.f, 1.f, 0.f};
  float degreesPerSecond = 0.f;
  bool operator==(const SpinClip&) const = default;
};

struct BlendClip {
  std::string parameter;
  std::string target;
  AnimationPose from;
  AnimationPose to;
  bool operator==(const BlendClip&) const = default;
};

using AnimationClip = std::variant<SpinClip, BlendClip>;

class Animator : public Behaviour {
 public:
  Animator() = default;
  static const content::FieldTable& Fields();

  // Playback speed: 1 is normal, 0 stops time-driven clips.
  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }

  // Float parameters by name; an absent one reads as 0.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  const std::vector<AnimationClip>& clips() const { return clips_; }
  void AddClip(AnimationClip clip);
  void SetClips(std::vector<AnimationClip> clips);

  // Plays every clip forward by dt × speed seconds and applies the result (the animator system
  // calls this each frame with the scaled frame time).
  void Advance(float dt);
  // Total angle a spin clip has turned so far, in [0, 360); 0 for other clips or bad indices.
  float spinAngle(size_t clipIndex) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct ClipState {
    Ref<Transform> target;
    // The target's local pose when the clip first played.
    Quaternion rest = math::Identity();
    Vector3 restPosition{0.f}, restEuler{0.f}, restScale{1.f};
    float angle = 0.f;  // spin, degrees in [0, 360)
    bool warned = false;
  };
  Transform* Resolve(const std::string& path, ClipState& state);

  float speed_ = 1.f;
  std::map<std::string, float, std::less<>> parameters_;
  std::vector<AnimationClip> clips_;
  std::vector<ClipState> states_;
};

}  // namespace engine
