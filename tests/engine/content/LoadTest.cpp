// Loading scenes, templates and assets; references; cloning; the lifecycle at load; the dump.
#include "TestTypes.h"

#include "engine/content/Content.h"
#include "engine/content/Dump.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TempContentFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine::content;
using engine::GameObject;
using test::AllFields;
using test::Probe;
using test::Refs;

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterTestTypes();
    SetContentRoot(test::DataDir());
    test::Events().clear();
    world_ = std::make_unique<engine::World>(LoadProjectSettings());
    InstallSceneBuilder(*world_);
  }

  GameObject& Find(const std::string& path) {
    GameObject* g = world_->activeScene().FindByPath(path);
    if (!g) throw std::runtime_error("no object " + path);
    return *g;
  }
  template <typename T>
  T& Get(const std::string& path) {
    T* c = Find(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }
  std::vector<std::string> Awakes() const {
    std::vector<std::string> out;
    for (const auto& e : test::Events())
      if (e.rfind("Awake", 0) == 0) out.push_back(e);
    return out;
  }

  std::unique_ptr<engine::World> world_;
};

TEST_F(ContentTest, ProjectSettingsComeFromProjectJson) {
  const engine::ProjectSettings& s = world_->settings();
  EXPECT_EQ(s.name, "Content Tests");
  EXPECT_EQ(s.scenes, (std::vector<std::string>{"scenes/forms.json", "scenes/refs.json", "scenes/second.json"}));
  EXPECT_EQ(s.layers[8], "RopeHead");
  EXPECT_EQ(s.layers[5], "UI");
  EXPECT_EQ(s.ignoreCollisions, (std::vector<std::pair<int, int>>{{8, 0}, {8, 5}}));
  EXPECT_NE(std::find(s.tags.begin(), s.tags.end(), "Player"), s.tags.end());
  EXPECT_FLOAT_EQ(s.fixedDeltaTime, 0.01f);
  EXPECT_FLOAT_EQ(s.maximumDeltaTime, 0.25f);
  EXPECT_EQ(s.gravity, engine::Vector3(0, -20, 0));
}

// The dump writes every field in the form the file gave it, so the dumped fields equal the input.
TEST_F(ContentTest, EveryFieldFormDumpsBackAsWritten) {
  world_->LoadSceneNow(0);
  Json dump = DumpScene(*world_);
  EXPECT_EQ(dump["scene"], "scenes/forms.json");
  EXPECT_EQ(dump["buildIndex"], 0);

  Json input = ReadDocument("scenes/forms.json")->root()["objects"][0]["components"][0];
  input.erase("type");
  input.erase("enabled");

  const Json& holder = dump["objects"][0];
  EXPECT_EQ(holder["path"], "/Holder");
  EXPECT_EQ(holder["layer"], "RopeHead");
  EXPECT_EQ(holder["tag"], "Player");
  ASSERT_EQ(holder["components"].size(), 1u) << "the Transform is not listed";
  const Json& c = holder["components"][0];
  EXPECT_EQ(c["type"], "test::AllFields");
  EXPECT_EQ(c["enabled"], false);
  EXPECT_EQ(c["fields"], input) << c["fields"].dump(2);

  // World and local placement of a child under a moved, turned and scaled parent.
  const Json& inner = dump["objects"][1];
  EXPECT_EQ(inner["path"], "/Holder/Inner");
  EXPECT_EQ(inner["position"], Json::parse("[0, 10, -2]"));
  EXPECT_EQ(inner["rotation"], Json::parse("[0, 90, 0]"));
  EXPECT_EQ(inner["localPosition"], Json::parse("[1, 0, 0]"));
  EXPECT_EQ(inner["localRotation"], Json::parse("[0, 0, 0]"));
  EXPECT_EQ(inner["localScale"], Json::parse("[1, 1, 1]"));
  EXPECT_EQ(inner["active"], true);
  EXPECT_EQ(inner["activeInHierarchy"], true);
  EXPECT_EQ(inner["components"], Json::array());
  EXPECT_EQ(dump["objects"][2]["path"], "/Target");
  EXPECT_EQ(dump["objects"][3]["path"], "/Target/Child");
}

TEST_F(ContentTest, FieldValuesReachTheComponent) {
  world_->LoadSceneNow(0);
  AllFields& f = Get<AllFields>("/Holder");
  EXPECT_FALSE(f.enabled());
  EXPECT_TRUE(f._flag);
  EXPECT_EQ(f._count, -7);
  EXPECT_EQ(f._mask, 4000000000u);
  EXPECT_FLOAT_EQ(f._speed, 0.3f);
  EXPECT_EQ(f._label, "héllo");
  EXPECT_EQ(f._color, engine::Color(1, 0.8f, 0.1f, 1));
  EXPECT_LT(engine::math::Angle(f._rot, engine::math::Euler(10, 20, 30)), 0.01f);
  EXPECT_EQ(f._mode, test::Mode::Fast);
  EXPECT_EQ(f._raw, test::Raw::Three);
  EXPECT_EQ(f._points.at(1), engine::Vector3(4, 5, 6));
  EXPECT_EQ(f._object.get(), &Find("/Target"));
  EXPECT_EQ(f._transform.get(), &Find("/Target/Child").transform());
  EXPECT_EQ(f._probe.get(), &Get<Probe>("/Target"));
  EXPECT_EQ(f._any.get(), &Get<test::Handler>("/Target"));
  ASSERT_EQ(f._probes.size(), 3u);
  EXPECT_EQ(f._probes[0].get(), &Get<Probe>("/Target"));
  EXPECT_FALSE(f._probes[1]);
  EXPECT_EQ(f._probes[2].get(), &Get<Probe>("/Target/Child"));
  EXPECT_EQ(f._prefab.get(), &LoadAsset<engine::Prefab>("templates/Ball.json"));
  EXPECT_FLOAT_EQ(f.mass(), 12.5f);
  EXPECT_EQ(f.massSets, 1) << "a property's setter runs once per value";
}

TEST_F(ContentTest, ReferencePathsResolve) {
  world_->LoadSceneNow(1);
  Refs& r = Get<Refs>("/A");
  GameObject& ring = Find("/B/Ring");
  EXPECT_EQ(r.a.get(), &ring);
  EXPECT_EQ(r.b.get(), &Find("/A/Hand"));
  EXPECT_EQ(r.c.get(), &Find("/B"));
  EXPECT_EQ(r.d.get(), &Find("/A"));
  EXPECT_EQ(r.e.get(), &Find("/A/Hand/Finger"));
  EXPECT_EQ(r.tr.get(), &ring.transform());
  // Without "component": the first Probe (a SubProbe is one too); with it, the named one.
  auto probes = Find("/B").GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(r.probe.get(), probes[0]);
  EXPECT_EQ(r.sub.get(), probes[1]);
  EXPECT_EQ(r.sub->value(), 2);
  ASSERT_EQ(r.list.size(), 3u);
  EXPECT_EQ(r.list[0].get(), &Find("/B"));
  EXPECT_FALSE(r.list[1]);
  EXPECT_EQ(r.list[2].get(), &Find("/A/Hand/Finger"));
}

TEST_F(ContentTest, TemplatesWithKeysAndOverrides) {
  world_->LoadSceneFileNow("scenes/templates.json");
  // Keys beside "template" replace the root's; the rest of the template stays.
  GameObject& ball1 = Find("/Ball1");
  EXPECT_EQ(ball1.transform().localPosition(), engine::Vector3(3, 0, 0));
  EXPECT_EQ(ball1.tag(), "Player");
  EXPECT_EQ(Get<Probe>("/Ball1").value(), 1);
  // "/" inside a template is that instance's root.
  Refs& r1 = Get<Refs>("/Ball1");
  EXPECT_EQ(r1.a.get(), &ball1);
  EXPECT_EQ(r1.b.get(), &Find("/Ball1/Shadow"));
  EXPECT_EQ(r1.c.get(), &Find("/Ball1/Shadow"));
  EXPECT_EQ(Get<Probe>("/Ball1").peer(), &Find("/Ball1/Shadow"));

  // Overrides: a plain value, a reference written in the scene (scene-absolute), and null over a
  // template reference.
  EXPECT_EQ(Find("/Ball2").transform().localPosition(), engine::Vector3(0, 1, 0));
  EXPECT_EQ(Get<Probe>("/Ball2").value(), 7);
  EXPECT_EQ(Get<Probe>("/Ball2/Shadow").peer(), &ball1);
  EXPECT_FALSE(Get<Refs>("/Ball2").b);
  EXPECT_EQ(Get<Refs>("/Ball2").c.get(), &Find("/Ball2/Shadow"));

  // A template of templates: the outer override wins over the inner one.
  EXPECT_EQ(Get<Probe>("/Outer/Left/Shadow").value(), 99);
  EXPECT_EQ(Get<Probe>("/Outer/Right/Shadow").value(), 2);
  EXPECT_EQ(Find("/Outer/Right").transform().localPosition(), engine::Vector3(5, 0, 0));
  EXPECT_EQ(Get<Refs>("/Outer").a.get(), &Find("/Outer/Left/Shadow"));
  EXPECT_EQ(Get<Refs>("/Outer/Right").c.get(), &Find("/Outer/Left"));
  EXPECT_EQ(Get<Refs>("/Outer/Left").c.get(), &Find("/Outer/Left/Shadow"));
}

TEST_F(ContentTest, AssetsAreLoadedOnceAndShared) {
  world_->LoadSceneNow(0);
  test::TestConfig* first = Get<AllFields>("/Holder")._config.get();
  ASSERT_NE(first, nullptr);
  world_->LoadSceneNow(2);
  test::TestConfig* second = Get<AllFields>("/User")._config.get();
  EXPECT_EQ(first, second);
  EXPECT_EQ(&LoadAsset<test::TestConfig>("configs/Main.json"), first);
  EXPECT_EQ(first->loads, 1);
  EXPECT_EQ(first->path(), "configs/Main.json");
  EXPECT_FLOAT_EQ(first->speed, 50);
  EXPECT_EQ(first->label, "main");
  ASSERT_TRUE(first->other);
  EXPECT_EQ(first->other->level, 3);
  EXPECT_EQ(DumpFields(*first), Json::parse(R"({"speed": 50, "label": "main", "other": {"asset": "configs/Other.json"}})"));
}

// Assets are kept by the path as asked for too: another spelling of the same file, a cleared cache
// and another content root still reach the right asset.
TEST_F(ContentTest, AssetsAskedForByAnySpellingUntilTheCachesOrRootChange) {
  test::TestConfig& main = LoadAsset<test::TestConfig>("configs/Main.json");
  EXPECT_EQ(&LoadAsset<test::TestConfig>("configs/Main.json"), &main);
  EXPECT_EQ(&LoadAsset<test::TestConfig>("configs/./Main.json"), &main);
  EXPECT_EQ(&LoadAsset<test::TestConfig>("configs/../configs/Main.json"), &main);
  EXPECT_EQ(main.loads, 1);
  EXPECT_THROW(LoadAsset("../Main.json"), ContentError);
  EXPECT_THROW(LoadAsset("../Main.json"), ContentError);  // a refused path is not kept

  ResetContentCaches();
  test::TestConfig& reloaded = LoadAsset<test::TestConfig>("configs/./Main.json");
  EXPECT_EQ(reloaded.loads, 1);
  EXPECT_EQ(&LoadAsset<test::TestConfig>("configs/Main.json"), &reloaded);

  // Another root: the same path names another file.
  engine::testing::TempContentFolder other("heli-asked-assets");
  other.Write("configs/Main.json", R"({ "type": "test::TestConfig", "fields": { "label": "other" } })");
  EXPECT_EQ(LoadAsset<test::TestConfig>("configs/Main.json").label, "other");
  SetContentRoot(test::DataDir());
  EXPECT_EQ(LoadAsset<test::TestConfig>("configs/Main.json").label, "main");
}

TEST_F(ContentTest, LoadAwakensInHierarchyOrderAfterEveryReference) {
  world_->LoadSceneFileNow("scenes/lifecycle.json");
  EXPECT_EQ(Awakes(), (std::vector<std::string>{
                          "Awake /Root peer=/Late",
                          "Awake /Root/Child peer=/Late/Deep",
                          "Awake /Late peer=/Root/Child",
                          "Awake /Late/Deep peer=/Root",
                      }));
  test::Events().clear();
  Find("/Sleeping").SetActive(true);
  EXPECT_EQ(Awakes(), (std::vector<std::string>{"Awake /Sleeping peer=/Root", "Awake /Sleeping/Under peer=/Late"}));
}

TEST_F(ContentTest, InstantiateClonesWithInternalReferencesRemapped) {
  world_->LoadSceneFileNow("scenes/clone.json");
  GameObject& original = Find("/Original");
  GameObject& outside = Find("/Outside");
  test::Events().clear();

  GameObject& copy = engine::Instantiate(original);
  EXPECT_EQ(copy.path(), "/Original(Clone)");
  GameObject& part = Find("/Original(Clone)/Part");
  EXPECT_EQ(copy.layer(), 5);
  EXPECT_LT(engine::math::Distance(copy.transform().position(), original.transform().position()), 1e-5f);
  EXPECT_LT(engine::math::Angle(copy.transform().rotation(), original.transform().rotation()), 0.01f);

  Refs& r = *copy.GetComponent<Refs>();
  EXPECT_EQ(r.a.get(), &part);
  EXPECT_EQ(r.b.get(), &outside);
  EXPECT_EQ(r.probe.get(), part.GetComponent<Probe>());
  ASSERT_EQ(r.list.size(), 2u);
  EXPECT_EQ(r.list[0].get(), &copy);
  EXPECT_EQ(r.list[1].get(), &outside);
  EXPECT_EQ(copy.GetComponent<Probe>()->value(), 5);
  EXPECT_EQ(part.GetComponent<Probe>()->value(), 9);
  EXPECT_FALSE(copy.GetComponent<test::Handler>()->enabled());
  // The original is untouched; the copy's Awakes ran once it was whole.
  EXPECT_EQ(Get<Refs>("/Original").a.get(), &Find("/Original/Part"));
  EXPECT_EQ(Awakes(), (std::vector<std::string>{"Awake /Original(Clone) peer=/Original(Clone)/Part",
                                                "Awake /Original(Clone)/Part peer=/Outside"}));

  // Under a parent the copy keeps its local placement; under itself it copies the subtree as it was.
  GameObject& under = engine::Instantiate(original, &outside.transform());
  EXPECT_EQ(under.path(), "/Outside/Original(Clone)");
  EXPECT_EQ(under.transform().localPosition(), original.transform().localPosition());
  GameObject& inside = engine::Instantiate(original, &original.transform());
  EXPECT_EQ(inside.transform().childCount(), 1);
  EXPECT_EQ(original.transform().childCount(), 2);

  // A component's copy comes back as that component of the copied object.
  Refs& viaComponent = engine::Instantiate(Get<Refs>("/Original"));
  EXPECT_NE(&viaComponent.gameObject(), &original);
  engine::Transform* copiedPart = viaComponent.transform().Find("Part");
  ASSERT_NE(copiedPart, nullptr);
  EXPECT_EQ(viaComponent.a.get(), &copiedPart->gameObject());
}

TEST_F(ContentTest, PrefabsAndTemplatesInstantiateAtRunTime) {
  world_->LoadSceneFileNow("scenes/clone.json");
  GameObject& outside = Find("/Outside");
  test::Events().clear();

  GameObject& ball = engine::Instantiate(LoadAsset<engine::Prefab>("templates/Ball.json"));
  EXPECT_EQ(ball.path(), "/Ball(Clone)");
  EXPECT_EQ(ball.GetComponent<Refs>()->a.get(), &ball);
  EXPECT_EQ(ball.GetComponent<Refs>()->c.get(), &Find("/Ball(Clone)/Shadow"));
  EXPECT_EQ(Awakes().front(), "Awake /Ball(Clone) peer=/Ball(Clone)/Shadow");

  GameObject& placed = engine::Instantiate(LoadAsset<engine::Prefab>("templates/Ball.json"), engine::Vector3(7, 8, 9),
                                           engine::math::Identity());
  EXPECT_EQ(placed.transform().position(), engine::Vector3(7, 8, 9));

  GameObject& t = InstantiateTemplate("templates/Ball.json", &outside.transform());
  EXPECT_EQ(t.path(), "/Outside/Ball");
  EXPECT_EQ(t.GetComponent<Refs>()->b.get(), &Find("/Outside/Ball/Shadow"));
}

TEST_F(ContentTest, EventListsCallRegisteredMethods) {
  world_->LoadSceneNow(0);
  test::Handler& h = Get<test::Handler>("/Target");
  Get<AllFields>("/Holder")._onPress.Invoke();
  EXPECT_EQ(h.presses, 1);
  EXPECT_FLOAT_EQ(h.sum, 2.5f);
  EXPECT_EQ(h.names, "x");
  EXPECT_FALSE(Find("/Target").activeSelf());

  // A throwing call is logged and the rest run; a call whose target is gone is skipped.
  GameObject& temp = world_->CreateGameObject("Temp");
  test::Handler& gone = temp.AddComponent<test::Handler>();
  EventList list;
  list.Add(&h, "Boom");
  list.Add(&gone, "Press");
  list.Add(&h, "Press");
  int listened = 0;
  list.AddListener([&] { ++listened; });
  list.AddListener([&] { listened += 100; }, &gone);
  world_->Destroy(temp);
  world_->EndOfFrame();
  engine::log::Capture cap;
  list.Invoke();
  EXPECT_EQ(h.presses, 2);
  EXPECT_EQ(listened, 1);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "boom"), 1);
  EXPECT_EQ(list.calls()[0].component, "test::Handler");
}

TEST_F(ContentTest, RegistryNamesAndTablesServeTheInjectionWalk) {
  auto& reg = ComponentRegistry::Instance();
  std::string error;
  EXPECT_EQ(reg.Find("Probe", TypeKind::Component)->name, "test::Probe");
  EXPECT_EQ(reg.Find("a::Dup", TypeKind::Component)->name, "test::a::Dup");
  EXPECT_EQ(reg.Find("Dup", TypeKind::Component, &error), nullptr);
  EXPECT_EQ(error, "ambiguous component type \"Dup\": test::a::Dup, test::b::Dup");
  EXPECT_EQ(reg.Find("TestConfig", TypeKind::Component, &error), nullptr);
  EXPECT_EQ(error, "unknown component type \"TestConfig\"");
  EXPECT_THROW(reg.Register<test::Plain>("test::Probe"), std::logic_error);
  EXPECT_NO_THROW(test::RegisterTestTypes());

  // Own fields first, then the base's.
  const FieldTable& table = test::DerivedMono::Fields();
  std::vector<std::string> names;
  for (const FieldInfo& f : table) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ownValue", "baseValue", "baseProbe"}));
  EXPECT_EQ(table.ownCount(), 1u);

  // Reference fields filled without knowing their type.
  GameObject& go = world_->CreateGameObject("Injected");
  GameObject& child = world_->CreateGameObject("Child", &go.transform());
  auto& d = go.AddComponent<test::DerivedMono>();
  auto& childProbe = child.AddComponent<Probe>();
  auto& handler = go.AddComponent<test::Handler>();
  const TypeEntry* entry = reg.FindFor(d);
  ASSERT_NE(entry, nullptr);
  const FieldInfo& f = *entry->fields->Find("baseProbe");
  EXPECT_TRUE(f.isRef);
  EXPECT_TRUE(f.Has(Marker::In) && f.Has(Marker::Find) && !f.Has(Marker::Get));
  EXPECT_EQ(f.elementType, std::type_index(typeid(Probe)));
  EXPECT_EQ(f.findOn(go), nullptr);
  EXPECT_EQ(f.findInChildren(go, false), &childProbe);
  EXPECT_EQ(f.FindInWorld(*world_), &childProbe);
  EXPECT_FALSE(f.Assign(d, &handler));
  EXPECT_EQ(f.Get(d), nullptr);
  EXPECT_TRUE(f.Assign(d, &childProbe));
  EXPECT_EQ(d.baseProbe.get(), &childProbe);
  EXPECT_EQ(f.Get(d), &childProbe);

  // A list field appends; AssignList replaces, refusing a wrong type.
  AllFields& all = go.AddComponent<AllFields>();
  const FieldInfo& list = *AllFields::Fields().Find("_probes");
  EXPECT_TRUE(list.isList && list.isRef);
  EXPECT_TRUE(list.Assign(all, &childProbe));
  EXPECT_FALSE(list.AssignList(all, {&childProbe, &handler}));
  EXPECT_EQ(list.GetList(all), (std::vector<engine::Object*>{&childProbe}));

  // An unregistered subclass finds its registered base's table.
  struct LocalProbe : Probe {};
  auto& local = go.AddComponent<LocalProbe>();
  EXPECT_EQ(reg.FindFor(local), reg.Find("test::Probe", TypeKind::Component));
}

TEST(FieldTableTest, RepeatedNamesAreRefused) {
  struct Twice : engine::Component {
    int x = 0;
  };
  EXPECT_THROW(FieldTable::Of<Twice>({HELI_FIELD(Twice, x), HELI_FIELD(Twice, x)}), std::logic_error);
}

}  // namespace
