#include "engine/render/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/ContentForms.h"
#include "engine/render/Render.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

const content::FieldTable& Animator::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Animator>({
      Property("speed", &Animator::speed, &Animator::SetSpeed),
      Property<render::ClipsForm>("clips", &Animator::clips, &Animator::SetClips),
  });
  return table;
}

void Animator::SetFloat(std::string_view name, float value) { parameters_.insert_or_assign(std::string(name), value); }

float Animator::GetFloat(std::string_view name) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? 0.f : it->second;
}

bool Animator::HasParameter(std::string_view name) const { return parameters_.find(name) != parameters_.end(); }

void Animator::AddClip(AnimationClip clip) {
  clips_.push_back(std::move(clip));
  states_.emplace_back();
}

void Animator::SetClips(std::vector<AnimationClip> clips) {
  clips_ = std::move(clips);
  states_.assign(clips_.size(), ClipState{});
}

float Animator::spinAngle(size_t i) const {
  if (i >= clips_.size() || !std::holds_alternative<SpinClip>(clips_[i])) return 0.f;
  return states_[i].angle;
}

void Animator::OnEnable() {
  if (auto* system = gameObject().world().GetSubsystem<render::AnimatorSystem>()) {
    system->Add(*this);
    return;
  }
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true))
    log::warning("{}: Animator: this world has no animator system (engine::render::Install); animators stay still",
                 gameObject().path());
}

void Animator::OnDisable() {
  if (auto* system = gameObject().world().GetSubsystem<render::AnimatorSystem>()) system->Remove(*this);
}

Transform* Animator::Resolve(const std::string& path, ClipState& state) {
  if (Transform* t = state.target.get()) return t;
  Transform* t = &transform();
  if (!path.empty() && path.front() == '/') {
    GameObject* go = gameObject().scene().FindByPath(path);
    t = go ? &go->transform() : nullptr;
  } else {
    size_t start = 0;
    while (t && start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      std::string_view part(path.data() + start, end - start);
      if (part == "..")
        t = t->parent();
      else if (!part.empty() && part != ".")
        t = t->Find(part);
      start = end + 1;
    }
  }
  if (!t) {
    if (!state.warned) log::warning("{}: Animator: no object at \"{}\"", gameObject().path(), path);
    state.warned = true;
    return nullptr;
  }
  state.target = t;
  state.rest = t->localRotation();
  state.restPosition = t->localPosition();
  state.restEuler = t->localEulerAngles();
  state.restScale = t->localScale();
  state.angle = 0.f;
  state.warned = false;
  return t;
}

void Animator::Advance(float dt) {
  const float step = dt * speed_;
  for (size_t i = 0; i < clips_.size(); ++i) {
    ClipState& state = states_[i];
    if (auto* spin = std::get_if<SpinClip>(&clips_[i])) {
      bool fresh = !state.target;
      Transform* t = Resolve(spin->target, state);
      if (!t || (step == 0.f && !fresh)) continue;
      float a = std::fmod(state.angle + spin->degreesPerSecond * step, 360.f);
      state.angle = a < 0.f ? a + 360.f : a;
      t->SetLocalRotation(state.rest * math::AngleAxis(state.angle, spin->axis));
    } else if (auto* blend = std::get_if<BlendClip>(&clips_[i])) {
      Transform* t = Resolve(blend->target, state);
      if (!t) continue;
      const float w = math::Clamp01(GetFloat(blend->parameter));
      auto mix = [w](const std::optional<Vector3>& a, const std::optional<Vector3>& b, const Vector3& rest) {
        return math::LerpUnclamped(a.value_or(rest), b.value_or(rest), w);
      };
      const AnimationPose &from = blend->from, &to = blend->to;
      if (from.position || to.position) t->SetLocalPosition(mix(from.position, to.position, state.restPosition));
      if (from.rotation || to.rotation) t->SetLocalRotation(math::Euler(mix(from.rotation, to.rotation, state.restEuler)));
      if (from.scale || to.scale) t->SetLocalScale(mix(from.scale, to.scale, state.restScale));
    }
  }
}

namespace render {

void AnimatorSystem::AfterRoutines(float dt) {
  // Advancing moves transforms only and calls no scripts, so the list cannot change meanwhile.
  for (Animator* a : animators_) a->Advance(dt);
}

void AnimatorSystem::Add(Animator& a) {
  if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimatorSystem::Remove(Animator& a) { std::erase(animators_, &a); }

}  // namespace render
}  // namespace engine
