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
      Field("_value", &Probe::_value),
      Field("_peer", &Probe::_peer),
  });
  return table;
}

const FieldTable& SubProbe::Fields() {
  static const auto table = FieldTable::Of<SubProbe>(&Probe::Fields(), {Field("extra", &SubProbe::extra)});
  return table;
}

const FieldTable& TestConfig::Fields() {
  static const auto table = FieldTable::Of<TestConfig>({
      Field("speed", &TestConfig::speed),
      Field("label", &TestConfig::label),
      Field("other", &TestConfig::other),
  });
  return table;
}

const FieldTable& OtherConfig::Fields() {
  static const auto table = FieldTable::Of<OtherConfig>({Field("level", &OtherConfig::level)});
  return table;
}

const FieldTable& AllFields::Fields() {
  static const auto table = FieldTable::Of<AllFields>({
      Field("_flag", &AllFields::_flag),
      Field("_count", &AllFields::_count),
      Field("_mask", &AllFields::_mask),
      Field("_speed", &AllFields::_speed),
      Field("_precise", &AllFields::_precise),
      Field("_label", &AllFields::_label),
      Field("_v2", &AllFields::_v2),
      Field("_v3", &AllFields::_v3),
      Field("_v4", &AllFields::_v4),
      Field("_color", &AllFields::_color),
      Field("_rot", &AllFields::_rot),
      Field("_mode", &AllFields::_mode),
      Field("_raw", &AllFields::_raw),
      Field("_floats", &AllFields::_floats),
      Field("_names", &AllFields::_names),
      Field("_points", &AllFields::_points),
      Field("_object", &AllFields::_object),
      Field("_transform", &AllFields::_transform),
      Field("_probe", &AllFields::_probe, Marker::Get),
      Field("_any", &AllFields::_any),
      Field("_probes", &AllFields::_probes, Marker::GetChild),
      Field("_config", &AllFields::_config, Marker::In),
      Field("_prefab", &AllFields::_prefab),
      Field("_onPress", &AllFields::_onPress),
      Property("mass", &AllFields::mass, &AllFields::SetMass),
  });
  return table;
}

const FieldTable& Refs::Fields() {
  static const auto table = FieldTable::Of<Refs>({
      Field("a", &Refs::a),
      Field("b", &Refs::b),
      Field("c", &Refs::c),
      Field("d", &Refs::d),
      Field("e", &Refs::e),
      Field("probe", &Refs::probe),
      Field("sub", &Refs::sub),
      Field("tr", &Refs::tr),
      Field("list", &Refs::list),
  });
  return table;
}

const FieldTable& Plain::Fields() {
  static const auto table = FieldTable::Of<Plain>({Field("size", &Plain::size)});
  return table;
}

const FieldTable& BaseMono::Fields() {
  static const auto table = FieldTable::Of<BaseMono>({
      Field("baseValue", &BaseMono::baseValue),
      Field("baseProbe", &BaseMono::baseProbe, Marker::In | Marker::Find),
  });
  return table;
}

const FieldTable& DerivedMono::Fields() {
  static const auto table = FieldTable::Of<DerivedMono>(&BaseMono::Fields(), {Field("ownValue", &DerivedMono::ownValue)});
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
