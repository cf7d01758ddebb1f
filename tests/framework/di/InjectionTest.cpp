// The injection container on a world built in code: the registry and what each marker fills, the
// synchronized start and its ordering guarantees, behaviours created late or during a pass, failing
// stages, a scene without a container, and the SystemConfigs field that the game's class fills.
#include "engine/app/App.h"
#include "engine/content/Dump.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "framework/di/CameraHandler.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/InjectionRegistration.h"
#include "framework/di/Markers.h"
#include "framework/di/MonoDI.h"
#include "framework/di/SceneConfigs.h"
#include "framework/di/SceneObjectUtils.h"
#include "framework/di/SingleMono.h"
#include "framework/levels/SceneProgression.h"
#include "framework/runtime/WaitSystem.h"
#include "framework/signals/SignalBus.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Project::Scripts::System {
// Stands in for the game's class: registered and bound below as the game's registration does.
class SystemConfigs : public Template::Scripts::DI::SceneConfigs {};
}  // namespace Project::Scripts::System

namespace DITests {

using engine::GameObject;
using engine::Ref;
using Template::Scripts::DI::InjectedMono;
using Template::Scripts::DI::MonoDI;
using Template::Scripts::DI::SingleMono;
using Template::Scripts::Signal::SignalBus;
namespace DI = Template::Scripts::DI;

struct IService : engine::Behaviour {
  virtual int id() const = 0;
};
struct Service : IService {
  int id() const override { return 1; }
};
struct DerivedService : Service {};
struct OtherService : engine::Behaviour {};
struct ChildOnly : engine::Behaviour {};
struct FindMe : engine::Behaviour {};
class Single : public SingleMono {};
class DerivedConfigs : public Project::Scripts::System::SystemConfigs {};

class Probe : public InjectedMono {
 public:
  static const engine::content::FieldTable& Fields() {
    using engine::content::Field;
    static const auto table = engine::content::FieldTable::Of<Probe>(
        &InjectedMono::Fields(), {
                                     HELI_FIELD(Probe, service, DI::In),
                                     HELI_FIELD(Probe, derived, DI::In),
                                     HELI_FIELD(Probe, byInterface, DI::In),
                                     HELI_FIELD(Probe, single, DI::In),
                                     HELI_FIELD(Probe, inAndGet, DI::In | DI::Get),
                                     HELI_FIELD(Probe, inOnly, DI::In | DI::Get),
                                     HELI_FIELD(Probe, getOnly, DI::Get),
                                     HELI_FIELD(Probe, getAndChild, DI::Get | DI::GetChild),
                                     HELI_FIELD(Probe, child, DI::GetChild),
                                     HELI_FIELD(Probe, found, DI::Find),
                                     HELI_FIELD(Probe, unmarked),
                                     HELI_FIELD(Probe, camera, DI::In),
                                 });
    return table;
  }
  Ref<Service> service;
  Ref<DerivedService> derived;
  Ref<IService> byInterface;
  Ref<Single> single;
  Ref<Service> inAndGet;
  Ref<OtherService> inOnly;
  Ref<ChildOnly> getOnly;
  Ref<ChildOnly> getAndChild;
  Ref<ChildOnly> child;
  Ref<FindMe> found;
  Ref<OtherService> unmarked;
  Ref<Template::Scripts::DI::Utils::CameraHandler> camera;
};

std::vector<std::string> g_journal;

// Journals its stages; hooks and flags make it spawn, fire or throw.
class StageProbe : public InjectedMono {
 public:
  static inline std::string nextLabel;
  StageProbe() : label(nextLabel) {}

  std::string label;
  std::function<void(StageProbe&)> onStart, onAfter;
  bool throwInStart = false, throwInAfter = false;
  int starts = 0, afters = 0;

 protected:
  void OnSyncStart() override {
    ++starts;
    g_journal.push_back(label + ".start");
    if (onStart) onStart(*this);
    if (throwInStart) throw std::runtime_error("boom-start");
  }
  void OnSyncAfterStart() override {
    ++afters;
    g_journal.push_back(label + ".after");
    if (onAfter) onAfter(*this);
    if (throwInAfter) throw std::runtime_error("boom-after");
  }
  engine::Routine OnSyncLastCallRoutine() override {
    g_journal.push_back(label + ".r1");
    co_await engine::WaitFrame{};
    g_journal.push_back(label + ".r2");
  }
};

struct Ping : Template::Scripts::Signal::ISignal {};

struct InjectionTest : ::testing::Test {
  engine::World world;

  static void SetUpTestSuite() {
    engine::RegisterEngineTypes();
    DI::RegisterInjectionTypes();
    auto& r = engine::content::ComponentRegistry::Instance();
    r.Register<Probe>("DITests::Probe");
    r.Register<StageProbe>("DITests::StageProbe");
    r.Register<Single>("DITests::Single");
    r.Register<Project::Scripts::System::SystemConfigs>("Project::Scripts::System::SystemConfigs");
    DI::BindInjectedType<DI::SceneConfigs, Project::Scripts::System::SystemConfigs>();
    r.Register<DerivedConfigs>("DITests::DerivedConfigs");
  }
  void SetUp() override { g_journal.clear(); }

  GameObject& Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject& go = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    if (!active) go.SetActive(false);
    return go;
  }
  StageProbe& AddStage(GameObject& go, const std::string& label) {
    StageProbe::nextLabel = label;
    return go.AddComponent<StageProbe>();
  }
  // A scene as a load builds it: every object first, then the Awakes in hierarchy order.
  template <typename F>
  void Load(F&& build) {
    world.BeginBatch();
    build();
    world.EndBatch();
  }
};

TEST_F(InjectionTest, RegistryOrderExactTypesAndWhatEachMarkerFills) {
  MonoDI* container = nullptr;
  Service *a = nullptr, *b = nullptr, *ownService = nullptr;
  DerivedService* d = nullptr;
  Single* single = nullptr;
  OtherService *own = nullptr, *preset = nullptr;
  ChildOnly* kid = nullptr;
  FindMe* activeFind = nullptr;
  Template::Scripts::DI::Utils::CameraHandler* handler = nullptr;
  engine::Camera* camera = nullptr;
  Probe* p = nullptr;
  Load([&] {
    GameObject& system = Make("System");
    container = &system.AddComponent<MonoDI>();
    a = &system.AddComponent<Service>();
    GameObject& child = Make("Child", &system);
    b = &child.AddComponent<Service>();
    d = &child.AddComponent<DerivedService>();
    Make("Hidden", &system, false).AddComponent<OtherService>();

    GameObject& player = Make("Player");
    p = &player.AddComponent<Probe>();
    ownService = &player.AddComponent<Service>();
    own = &player.AddComponent<OtherService>();
    kid = &Make("Kid", &player, false).AddComponent<ChildOnly>();

    GameObject& off = Make("Off", nullptr, false);
    off.AddComponent<FindMe>();
    GameObject& holder = Make("Holder");
    activeFind = &holder.AddComponent<FindMe>();
    single = &holder.AddComponent<Single>();
    preset = &Make("Preset").AddComponent<OtherService>();
    GameObject& cam = Make("Cam");
    camera = &cam.AddComponent<engine::Camera>();
    handler = &cam.AddComponent<Template::Scripts::DI::Utils::CameraHandler>();

    p->inOnly = preset;
    p->unmarked = preset;
    p->getOnly = kid;
  });

  // Container object and active descendants in hierarchy order, then the scene's SingleMonos in root
  // order, then the bus. The inactive child's behaviour is not a candidate.
  const auto& reg = container->registry();
  ASSERT_EQ(reg.size(), 7u);
  EXPECT_EQ(reg[0].get(), container);
  EXPECT_EQ(reg[1].get(), a);
  EXPECT_EQ(reg[2].get(), b);
  EXPECT_EQ(reg[3].get(), d);
  EXPECT_EQ(reg[4].get(), single);
  EXPECT_EQ(reg[5].get(), handler);
  EXPECT_EQ(reg[6].get(), container->signalBus());

  EXPECT_EQ(p->service.get(), a) << "the first Service in registry order, never the DerivedService";
  EXPECT_EQ(p->derived.get(), d);
  EXPECT_FALSE(p->byInterface) << "In matches the exact type only, not a base class";
  EXPECT_EQ(p->single.get(), single);
  EXPECT_EQ(p->SignalBus.get(), container->signalBus());
  EXPECT_EQ(p->inAndGet.get(), a) << "In wins over Get (the own object has a Service too)";
  EXPECT_NE(p->inAndGet.get(), ownService);
  EXPECT_EQ(p->inOnly.get(), preset) << "an In field without candidate keeps its value; Get is not tried";
  EXPECT_FALSE(p->getOnly) << "Get with nothing on the own object empties the field";
  EXPECT_FALSE(p->getAndChild) << "Get wins over GetChild";
  EXPECT_EQ(p->child.get(), kid) << "GetChild reaches an inactive child";
  EXPECT_EQ(p->found.get(), activeFind) << "Find skips inactive objects";
  EXPECT_EQ(p->unmarked.get(), preset);
  EXPECT_FALSE(p->SceneProgression) << "no candidate: empty, silently";
  ASSERT_EQ(p->camera.get(), handler);
  EXPECT_EQ(p->camera->Camera.get(), camera) << "CameraHandler gets the camera of its own object";

  auto others = Template::Scripts::Utils::SceneObjectUtils::Find<OtherService>();
  ASSERT_EQ(others.size(), 2u) << "the inactive /System/Hidden is skipped";
  EXPECT_EQ(others[0], own);
  EXPECT_EQ(others[1], preset);
}

TEST_F(InjectionTest, ServicesOfTheSystemObjectReachEveryBehaviourAndDestroyedEntriesAreSkipped) {
  MonoDI* container = nullptr;
  Template::Scripts::RuntimeUtils::WaitSystem* wait = nullptr;
  Template::Scripts::Levels::SceneProgression* progression = nullptr;
  Service *first = nullptr, *second = nullptr;
  Probe* early = nullptr;
  Load([&] {
    GameObject& system = Make("System");
    container = &system.AddComponent<MonoDI>();
    progression = &system.AddComponent<Template::Scripts::Levels::SceneProgression>();
    first = &Make("First", &system).AddComponent<Service>();
    wait = &Make("Runtime", &system).AddComponent<Template::Scripts::RuntimeUtils::WaitSystem>();
    second = &Make("Second", &system).AddComponent<Service>();
    early = &Make("Early").AddComponent<Probe>();
  });
  EXPECT_EQ(early->WaitSystem.get(), wait);
  EXPECT_EQ(early->SceneProgression.get(), progression);
  EXPECT_EQ(progression->SignalBus.get(), container->signalBus()) << "a service that is injected itself";
  EXPECT_EQ(early->service.get(), first);

  world.Destroy(first->gameObject());
  world.RunFrame(1.f / 60);
  Probe& late = Make("Late").AddComponent<Probe>();
  EXPECT_EQ(late.service.get(), second) << "the destroyed first candidate is skipped";
  EXPECT_EQ(container->registry().size(), 6u) << "the registry is fixed: entries are never removed or added";
}

TEST_F(InjectionTest, SingleMonoUnderTheContainerIsReportedOncePerContainerAndStillWorks) {
  engine::log::Capture cap;
  Single *under = nullptr, *root = nullptr;
  MonoDI* container = nullptr;
  GameObject* system = nullptr;
  std::vector<Probe*> probes;
  Load([&] {
    system = &Make("System");
    container = &system->AddComponent<MonoDI>();
    under = &Make("Bad", system).AddComponent<Single>();
    root = &Make("Good").AddComponent<Single>();
    for (int i = 0; i < 3; ++i) probes.push_back(&Make("P" + std::to_string(i)).AddComponent<Probe>());
  });
  const char* message = "a SingleMono must not be put in the \"System\" object template";
  EXPECT_EQ(cap.count(engine::log::Level::Error, message), 1);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "/System/Bad"), 1);
  for (Probe* p : probes) EXPECT_EQ(p->single.get(), under) << "registered twice; the first entry wins";
  const auto& reg = container->registry();
  EXPECT_EQ(std::count_if(reg.begin(), reg.end(), [&](auto& r) { return r.get() == under; }), 2);
  EXPECT_EQ(std::count_if(reg.begin(), reg.end(), [&](auto& r) { return r.get() == root; }), 1);

  // The next scene's container: its own registry, its own report.
  world.Destroy(*system);
  world.RunFrame(1.f / 60);
  MonoDI* next = nullptr;
  Probe* p = nullptr;
  Load([&] {
    GameObject& s2 = Make("System");
    next = &s2.AddComponent<MonoDI>();
    Make("Bad", &s2).AddComponent<Single>();
    p = &Make("Q").AddComponent<Probe>();
  });
  EXPECT_EQ(cap.count(engine::log::Level::Error, message), 2);
  EXPECT_EQ(MonoDI::Instance(), next);
  EXPECT_EQ(p->SignalBus.get(), next->signalBus());
  EXPECT_FALSE(probes[0]->SignalBus) << "the old container's bus died with it";
}

TEST_F(InjectionTest, SynchronizedStartRunsTwoPassesBeforeTheFirstUpdate) {
  std::vector<StageProbe*> all;
  bool everyoneInjectedAtEachStart = true;
  Load([&] {
    Make("System").AddComponent<MonoDI>();
    for (const char* n : {"A", "B", "C"}) all.push_back(&AddStage(Make(n), n));
  });
  for (StageProbe* s : all)
    s->onStart = [&](StageProbe&) {
      for (StageProbe* o : all) everyoneInjectedAtEachStart = everyoneInjectedAtEachStart && o->SignalBus;
    };
  // C subscribes in its OnSyncStart; A fires in its OnSyncAfterStart, which runs after every OnSyncStart.
  all[2]->onStart = [&, base = all[2]->onStart](StageProbe& self) {
    base(self);
    self.SignalBus->Sub<Ping>(&self, [](Ping) { g_journal.push_back("C.ping"); });
  };
  all[0]->onAfter = [](StageProbe& self) { self.SignalBus->Fire(Ping{}); };

  EXPECT_TRUE(g_journal.empty()) << "nothing starts at creation";
  world.RunFrame(1.f / 60);
  const std::vector<std::string> firstFrame = {"A.start", "B.start", "C.start", "A.after", "C.ping",
                                               "A.r1",    "B.after", "B.r1",    "C.after", "C.r1"};
  EXPECT_EQ(g_journal, firstFrame);
  EXPECT_TRUE(everyoneInjectedAtEachStart);
  EXPECT_TRUE(MonoDI::Instance()->wasStart());
  world.RunFrame(1.f / 60);
  ASSERT_EQ(g_journal.size(), firstFrame.size() + 3);
  EXPECT_EQ(g_journal.back(), "C.r2");
  world.RunFrame(1.f / 60);
  EXPECT_EQ(g_journal.size(), firstFrame.size() + 3) << "the synchronized start runs once";
}

TEST_F(InjectionTest, LateBehavioursAreStartedBeforeTheirCreationReturns) {
  GameObject* sleeper = nullptr;
  Load([&] {
    Make("System").AddComponent<MonoDI>();
    AddStage(Make("A"), "A");
    sleeper = &Make("Sleeper", nullptr, false);
    AddStage(*sleeper, "S");
  });
  world.RunFrame(1.f / 60);
  world.RunFrame(1.f / 60);
  ASSERT_EQ(g_journal.back(), "A.r2");
  g_journal.clear();

  StageProbe& spawned = AddStage(Make("Spawned"), "L");
  EXPECT_EQ(g_journal, (std::vector<std::string>{"L.start", "L.after", "L.r1"}));
  EXPECT_TRUE(spawned.SignalBus);

  g_journal.clear();
  world.RunFrame(1.f / 60);
  sleeper->SetActive(true);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"L.r2", "S.start", "S.after", "S.r1"}))
      << "an object inactive at load is injected and started at its first activation";
}

TEST_F(InjectionTest, BehavioursCreatedDuringThePassesStartExactlyOnceInOrder) {
  std::vector<StageProbe*> spawned;
  Load([&] {
    Make("System").AddComponent<MonoDI>();
    StageProbe& a = AddStage(Make("A"), "A");
    StageProbe& b = AddStage(Make("B"), "B");
    a.onStart = [&](StageProbe&) { spawned.push_back(&AddStage(Make("P1"), "P1")); };
    b.onAfter = [&](StageProbe&) { spawned.push_back(&AddStage(Make("P2"), "P2")); };
  });
  world.RunFrame(1.f / 60);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"A.start", "B.start", "P1.start", "A.after", "A.r1", "B.after",
                                                 "P2.start", "P2.after", "P2.r1", "B.r1", "P1.after", "P1.r1"}));
  for (StageProbe* s : spawned) {
    EXPECT_EQ(s->starts, 1) << s->label;
    EXPECT_EQ(s->afters, 1) << s->label;
  }
}

TEST_F(InjectionTest, AFailingStageIsLoggedAndTheOthersStillStart) {
  engine::log::Capture cap;
  Load([&] {
    Make("System").AddComponent<MonoDI>();
    AddStage(Make("A"), "A");
    AddStage(Make("B"), "B").throwInStart = true;
    AddStage(Make("C"), "C").throwInAfter = true;
  });
  world.RunFrame(1.f / 60);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"A.start", "B.start", "C.start", "A.after", "A.r1", "B.after", "B.r1",
                                                 "C.after", "C.r1"}));
  EXPECT_EQ(cap.count(engine::log::Level::Error), 2);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "/B: DITests::StageProbe.OnSyncStart: boom-start"), 1);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "/C: DITests::StageProbe.OnSyncAfterStart: boom-after"), 1);
  EXPECT_TRUE(MonoDI::Instance()->wasStart());
  g_journal.clear();
  AddStage(Make("Late"), "L");
  EXPECT_EQ(g_journal.size(), 3u) << "the container counts as started: a late behaviour starts at once";
}

TEST_F(InjectionTest, WithoutAContainerEachBehaviourReportsOnceAndStaysUninjected) {
  engine::log::Capture cap;
  StageProbe* a = nullptr;
  Load([&] {
    a = &AddStage(Make("A"), "A");
    AddStage(Make("Group"), "G");
    AddStage(Make("B", &*world.activeScene().FindByPath("/Group")), "B");
  });
  for (int i = 0; i < 3; ++i) world.RunFrame(1.f / 60);
  EXPECT_EQ(cap.count(engine::log::Level::Error), 3);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "/Group/B: DITests::StageProbe: no injection container"), 1);
  EXPECT_FALSE(a->SignalBus);
  EXPECT_TRUE(g_journal.empty());
}

TEST_F(InjectionTest, SystemConfigsMatchesTheBoundGameClassExactly) {
  Project::Scripts::System::SystemConfigs* configs = nullptr;
  Probe* p = nullptr;
  Load([&] {
    GameObject& system = Make("System");
    system.AddComponent<MonoDI>();
    Make("Derived", &system).AddComponent<DerivedConfigs>();
    configs = &Make("Configs", &system).AddComponent<Project::Scripts::System::SystemConfigs>();
    p = &Make("P").AddComponent<Probe>();
  });
  EXPECT_EQ(p->SystemConfigs.get(), configs) << "the derived class earlier in the registry does not match";
  engine::Ref<Project::Scripts::System::SystemConfigs> asRef = p->SystemConfigs.As<Project::Scripts::System::SystemConfigs>();
  EXPECT_EQ(asRef.get(), configs);
  EXPECT_EQ(engine::content::DumpFields(*p)["SystemConfigs"], (engine::content::Json{{"ref", "/System/Configs"}}));

  world.Destroy(configs->gameObject());
  world.RunFrame(1.f / 60);
  EXPECT_FALSE(p->SystemConfigs);
  EXPECT_THROW((void)p->SystemConfigs->SignalBus, engine::NullReferenceError);
}

}  // namespace DITests
