#include "TestTypes.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"

namespace test {

using namespace engine::content;

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

void Probe::Awake() {
  engine::GameObject* p = _peer.get();
  Events().push_back("Awake " + gameObject().path() + " peer=" + (p ? p->path() : std::string("none")));
}

void Probe::OnEnable() { Events().push_back("OnEnable " + gameObject().path()); }

const FieldTable& Probe::Fields() {
  static const auto table = FieldTable::Of<Probe>({
      HELI_FIELD(Probe, _value),
      HELI_FIELD(Probe, _peer),
  });
  return table;
}

const FieldTable& SubProbe::Fields() {
  static const auto table = FieldTable::Of<SubProbe>(&Probe::Fields(), {HELI_FIELD(SubProbe, extra)});
  return table;
}

const FieldTable& TestConfig::Fields() {
  static const auto table = FieldTable::Of<TestConfig>({
      HELI_FIELD(TestConfig, speed),
      HELI_FIELD(TestConfig, label),
      HELI_FIELD(TestConfig, other),
  });
  return table;
}

const FieldTable& OtherConfig::Fields() {
  static const auto table = FieldTable::Of<OtherConfig>({HELI_FIELD(OtherConfig, level)});
  return table;
}

const FieldTable& AllFields::Fields() {
  static const auto table = FieldTable::Of<AllFields>({
      HELI_FIELD(AllFields, _flag),
      HELI_FIELD(AllFields, _count),
      HELI_FIELD(AllFields, _mask),
      HELI_FIELD(AllFields, _speed),
      HELI_FIELD(AllFields, _precise),
      HELI_FIELD(AllFields, _label),
      HELI_FIELD(AllFields, _v2),
      HELI_FIELD(AllFields, _v3),
      HELI_FIELD(AllFields, _v4),
      HELI_FIELD(AllFields, _color),
      HELI_FIELD(AllFields, _rot),
      HELI_FIELD(AllFields, _mode),
      HELI_FIELD(AllFields, _raw),
      HELI_FIELD(AllFields, _floats),
      HELI_FIELD(AllFields, _names),
      HELI_FIELD(AllFields, _points),
      HELI_FIELD(AllFields, _object),
      HELI_FIELD(AllFields, _transform),
      HELI_FIELD(AllFields, _probe, Marker::Get),
      HELI_FIELD(AllFields, _any),
      HELI_FIELD(AllFields, _probes, Marker::GetChild),
      HELI_FIELD(AllFields, _config, Marker::In),
      HELI_FIELD(AllFields, _prefab),
      HELI_FIELD(AllFields, _onPress),
      Property("mass", &AllFields::mass, &AllFields::SetMass),
  });
  return table;
}

const FieldTable& Refs::Fields() {
  static const auto table = FieldTable::Of<Refs>({
      HELI_FIELD(Refs, a),
      HELI_FIELD(Refs, b),
      HELI_FIELD(Refs, c),
      HELI_FIELD(Refs, d),
      HELI_FIELD(Refs, e),
      HELI_FIELD(Refs, probe),
      HELI_FIELD(Refs, sub),
      HELI_FIELD(Refs, tr),
      HELI_FIELD(Refs, list),
  });
  return table;
}

const FieldTable& Plain::Fields() {
  static const auto table = FieldTable::Of<Plain>({HELI_FIELD(Plain, size)});
  return table;
}

const FieldTable& BaseMono::Fields() {
  static const auto table = FieldTable::Of<BaseMono>({
      HELI_FIELD(BaseMono, baseValue),
      HELI_FIELD(BaseMono, baseProbe, Marker::In | Marker::Find),
  });
  return table;
}

const FieldTable& DerivedMono::Fields() {
  static const auto table = FieldTable::Of<DerivedMono>(&BaseMono::Fields(), {HELI_FIELD(DerivedMono, ownValue)});
  return table;
}

void RegisterTestTypes() {
  RegisterContentTypes();
  auto& r = ComponentRegistry::Instance();
  r.Register<Probe>("test::Probe");
  r.Register<SubProbe>("test::SubProbe");
  r.Register<Handler>("test::Handler");
  r.Register<AllFields>("test::AllFields");
  r.Register<Refs>("test::Refs");
  r.Register<Plain>("test::Plain");
  r.Register<BaseMono>("test::BaseMono");
  r.Register<DerivedMono>("test::DerivedMono");
  r.Register<a::Dup>("test::a::Dup");
  r.Register<b::Dup>("test::b::Dup");
  r.RegisterAsset<TestConfig>("test::TestConfig");
  r.RegisterAsset<OtherConfig>("test::OtherConfig");
  r.Method<Handler>("Press", &Handler::Press);
  r.Method<Handler>("Add", &Handler::Add);
  r.Method<Handler>("Name", &Handler::Name);
  r.Method<Handler>("Boom", &Handler::Boom);
}

std::string DataDir() { return HELI_SOURCE_DIR "/tests/engine/content/data"; }

}  // namespace test
