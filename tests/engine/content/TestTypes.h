#pragma once
// Components and assets the content tests load: one of every field form, probes that record the
// lifecycle, event-list handlers, and two classes sharing a short name.
#include "engine/content/Asset.h"
#include "engine/content/EventList.h"
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

namespace test {

using engine::Ref;

// What probes saw, in order: "Awake /Root peer=/Late", "OnEnable /Root".
std::vector<std::string>& Events();

class Probe : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();
  int value() const { return _value; }
  engine::GameObject* peer() const { return _peer.get(); }

 protected:
  void Awake() override;
  void OnEnable() override;

  int _value = 0;
  Ref<engine::GameObject> _peer;
};

class SubProbe : public Probe {
 public:
  static const engine::content::FieldTable& Fields();
  float extra = 0;
};

class Handler : public engine::Behaviour {
 public:
  void Press() { ++presses; }
  void Add(float v) { sum += v; }
  void Name(const std::string& s) { names += s; }
  void Boom() { throw std::runtime_error("boom"); }
  int presses = 0;
  float sum = 0;
  std::string names;
};

enum class Mode { Normal, Fast };
enum class Raw { Zero, One, Two, Three };  // no names: integers

class TestConfig : public engine::Asset {
 public:
  static const engine::content::FieldTable& Fields();
  float speed = 1;
  std::string label;
  Ref<class OtherConfig> other;
  int loads = 0;
  void OnLoaded() override { ++loads; }
};

class OtherConfig : public engine::Asset {
 public:
  static const engine::content::FieldTable& Fields();
  int level = 0;
};

// One field of every form.
class AllFields : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();
  float mass() const { return mass_; }
  void SetMass(float m) {
    mass_ = m;
    ++massSets;
  }

  bool _flag = false;
  int _count = 0;
  unsigned _mask = 0;
  float _speed = 0;
  double _precise = 0;
  std::string _label;
  engine::Vector2 _v2{0.f};
  engine::Vector3 _v3{0.f};
  engine::Vector4 _v4{0.f};
  engine::Color _color;
  engine::Quaternion _rot{1, 0, 0, 0};
  Mode _mode = Mode::Normal;
  Raw _raw = Raw::Zero;
  std::vector<float> _floats;
  std::vector<std::string> _names;
  std::vector<engine::Vector3> _points;
  Ref<engine::GameObject> _object;
  Ref<engine::Transform> _transform;
  Ref<Probe> _probe;
  Ref<engine::Object> _any;
  std::vector<Ref<Probe>> _probes;
  Ref<TestConfig> _config;
  Ref<engine::Prefab> _prefab;
  engine::content::EventList _onPress;
  int massSets = 0;

 private:
  float mass_ = 1;
};

// References for path tests.
class Refs : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();
  Ref<engine::GameObject> a, b, c, d, e;
  Ref<Probe> probe, sub;
  Ref<engine::Transform> tr;
  std::vector<Ref<engine::GameObject>> list;
};

// A component that is not a behaviour.
class Plain : public engine::Component {
 public:
  static const engine::content::FieldTable& Fields();
  int size = 0;
};

// Base and derived tables: the walk lists the derived class's own fields first.
class BaseMono : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();
  int baseValue = 0;
  Ref<Probe> baseProbe;
};
class DerivedMono : public BaseMono {
 public:
  static const engine::content::FieldTable& Fields();
  int ownValue = 0;
};

namespace a {
class Dup : public engine::Component {};
}  // namespace a
namespace b {
class Dup : public engine::Component {};
}  // namespace b

// Registers the content layer's types and these.
void RegisterTestTypes();
// The fixture content folder.
std::string DataDir();

}  // namespace test

template <>
struct engine::content::EnumNames<test::Mode> {
  static constexpr EnumName<test::Mode> values[] = {{test::Mode::Normal, "Normal"}, {test::Mode::Fast, "Fast"}};
};
