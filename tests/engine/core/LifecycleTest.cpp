// Lifecycle order of behaviours: load batches, inactive objects, activation and destruction inside
// callbacks, exceptions, and the frame's fixed steps.
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Rec : public Behaviour {
 public:
  std::function<void(Rec&)> onAwake, onEnable, onStart, onUpdate, onDestroy;
  std::string id() const { return gameObject().name(); }
  void Awake() override { g_events.push_back(id() + ".Awake"); if (onAwake) onAwake(*this); }
  void OnEnable() override { g_events.push_back(id() + ".OnEnable"); if (onEnable) onEnable(*this); }
  void OnDisable() override { g_events.push_back(id() + ".OnDisable"); }
  void Start() override { g_events.push_back(id() + ".Start"); if (onStart) onStart(*this); }
  void Update() override { g_events.push_back(id() + ".Update"); if (onUpdate) onUpdate(*this); }
  void FixedUpdate() override { ++fixedSteps; }
  void OnDestroy() override { g_events.push_back(id() + ".OnDestroy"); if (onDestroy) onDestroy(*this); }
  int fixedSteps = 0;
};

struct LifecycleTest : ::testing::Test {
  World world;
  void SetUp() override { g_events.clear(); }
  GameObject& Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject& go = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    if (!active) go.SetActive(false);
    return go;
  }
  void Frame() { world.RunFrame(1.f / 60.f); }
  std::vector<std::string> Take() { return std::exchange(g_events, {}); }
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, LoadBatchAwakesInOrderAndSkipsInactiveObjects) {
  world.BeginBatch();
  GameObject& a = Make("A");
  a.AddComponent<Rec>();
  GameObject& b = Make("B", &a, false);
  b.AddComponent<Rec>();
  GameObject& c = Make("C");
  auto& cr = c.AddComponent<Rec>();
  cr.SetEnabled(false);  // disabled behaviours still wake, but never enable or start
  EXPECT_TRUE(g_events.empty()) << "nothing runs while the batch is open";
  world.EndBatch();
  EXPECT_EQ(Take(), (V{"A.Awake", "A.OnEnable", "C.Awake"}));

  Frame();
  EXPECT_EQ(Take(), (V{"A.Start", "A.Update"}));

  b.SetActive(true);  // first activation wakes it; Start waits for the next start pass
  EXPECT_EQ(Take(), (V{"B.Awake", "B.OnEnable"}));
  cr.SetEnabled(true);
  EXPECT_EQ(Take(), (V{"C.OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (V{"B.Start", "C.Start", "A.Update", "B.Update", "C.Update"}));

  a.SetActive(false);
  EXPECT_EQ(Take(), (V{"A.OnDisable", "B.OnDisable"}));
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_TRUE(b.activeSelf());
  a.SetActive(true);
  EXPECT_EQ(Take(), (V{"A.OnEnable", "B.OnEnable"})) << "Awake and Start happen once";
  Frame();
  EXPECT_EQ(Take(), (V{"C.Update", "A.Update", "B.Update"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRunsChildrenFirst) {
  GameObject& a = Make("A");
  auto& ar = a.AddComponent<Rec>();
  GameObject& b = Make("B", &a);
  b.AddComponent<Rec>();
  GameObject& k = Make("K");
  k.AddComponent<Rec>();
  Frame();
  Take();

  Ref<GameObject> ra(&a), rb(&b);
  Ref<Rec> rar(&ar);
  ar.onUpdate = [&](Rec& self) { world.Destroy(self.gameObject()); };
  Frame();
  EXPECT_EQ(Take(), (V{"A.Update", "B.Update", "K.Update", "B.OnDisable", "B.OnDestroy", "A.OnDisable",
                       "A.OnDestroy"}));
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rar);
  EXPECT_THROW(rar->enabled(), NullReferenceError);
  EXPECT_EQ(world.activeScene().rootCount(), 1);
  Frame();
  EXPECT_EQ(Take(), (V{"K.Update"}));
}

TEST_F(LifecycleTest, ActivationAndDestructionInsideCallbacks) {
  GameObject& a = Make("A");
  GameObject& b = Make("B", nullptr, false);
  b.AddComponent<Rec>();
  auto& ar = a.AddComponent<Rec>();
  // A's Start activates B, B's OnEnable deactivates A, and B destroys itself in its first Update.
  ar.onStart = [&](Rec&) { b.SetActive(true); };
  b.GetComponent<Rec>()->onEnable = [&](Rec&) { a.SetActive(false); };
  b.GetComponent<Rec>()->onUpdate = [&](Rec& self) {
    world.Destroy(self.gameObject());
    world.Destroy(self.gameObject());  // twice is harmless
  };
  Take();
  Frame();
  EXPECT_EQ(Take(), (V{"A.Start", "B.Awake", "B.OnEnable", "A.OnDisable", "B.Start", "B.Update",
                       "B.OnDisable", "B.OnDestroy"}));
  // A behaviour created during a callback of the destroy pass is swept up too.
  GameObject& p = Make("P");
  auto& pr = p.AddComponent<Rec>();
  pr.onDestroy = [&](Rec& self) { Make("Late", &self.gameObject()).AddComponent<Rec>(); };
  world.Destroy(p);
  Take();
  Frame();
  EXPECT_EQ(Take(), (V{"P.Start", "P.Update", "P.OnDisable", "P.OnDestroy", "Late.Awake", "Late.OnEnable",
                       "Late.OnDisable", "Late.OnDestroy"}));
  EXPECT_EQ(world.activeScene().rootCount(), 1);  // only A remains
}

TEST_F(LifecycleTest, ExceptionsAreLoggedAndTheFrameGoesOn) {
  log::Capture cap;
  GameObject& a = Make("A");
  a.AddComponent<Rec>().onUpdate = [](Rec&) { throw std::runtime_error("boom"); };
  Make("B").AddComponent<Rec>();
  Frame();
  Frame();
  EXPECT_EQ(cap.count(log::Level::Error, "/A: "), 2);
  EXPECT_EQ(cap.count(log::Level::Error, "Rec.Update: boom"), 2);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "B.Update"), 2);

  // A stale reference throws, and the engine logs it like any other exception.
  Ref<GameObject> gone;
  a.GetComponent<Rec>()->onUpdate = [&](Rec&) { gone->SetActive(true); };
  Frame();
  EXPECT_EQ(cap.count(log::Level::Error, "destroyed or missing engine::GameObject"), 1);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
  auto& r = Make("A").AddComponent<Rec>();
  world.time().fixedDeltaTime = 0.02f;
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(r.fixedSteps, 50);
  Time::SetTimeScale(0.f);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(r.fixedSteps, 50);
  EXPECT_NEAR(Time::unscaledTime(), 2.f, 1e-4);
  EXPECT_NEAR(Time::time(), 1.f, 1e-4);
  Time::SetTimeScale(0.25f);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(r.fixedSteps, 50 + 12.5, 1);
  // A long frame is capped at the largest step.
  Time::SetTimeScale(1.f);
  world.RunFrame(5.f);
  EXPECT_NEAR(Time::deltaTime(), world.time().maximumDeltaTime, 1e-6);
}

TEST_F(LifecycleTest, FindAndComponentQueriesRespectActivity) {
  GameObject& root = Make("Root");
  GameObject& off = Make("Off", &root, false);
  GameObject& leaf = Make("Leaf", &off);
  auto& hidden = leaf.AddComponent<Rec>();
  EXPECT_EQ(root.GetComponentInChildren<Rec>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Rec>(true), &hidden);
  EXPECT_EQ(leaf.GetComponentInParent<Transform>(true), &leaf.transform());
  EXPECT_TRUE(world.FindObjectsOfType<Rec>().empty());
  off.SetActive(true);
  EXPECT_EQ(world.FindObjectOfType<Rec>(), &hidden);
  EXPECT_EQ(world.activeScene().FindByPath("/Root/Off/Leaf"), &leaf);
  EXPECT_EQ(root.transform().Find("Off/Leaf"), &leaf.transform());
  EXPECT_EQ(leaf.path(), "/Root/Off/Leaf");

  // Reparenting under an inactive object deactivates; a cycle is refused.
  GameObject& other = Make("Other", nullptr, false);
  leaf.transform().SetParent(&other.transform());
  EXPECT_FALSE(leaf.activeInHierarchy());
  EXPECT_FALSE(hidden.isActiveAndEnabled());
  log::Capture cap;
  other.transform().SetParent(&leaf.transform());
  EXPECT_EQ(cap.count(log::Level::Error, "cannot become a child"), 1);
  EXPECT_EQ(other.transform().parent(), nullptr);
}

TEST_F(LifecycleTest, DontDestroyOnLoadSurvivesSceneLoads) {
  world.settings().scenes = {"scenes/a.json", "scenes/b.json"};
  int built = 0;
  world.SetSceneBuilder([&](Scene& s) {
    ++built;
    world.CreateGameObject("In " + s.name()).AddComponent<Rec>();
  });
  world.LoadSceneNow(0);
  GameObject& keep = Make("Keep");
  keep.AddComponent<Rec>();
  world.DontDestroyOnLoad(keep);
  Take();
  world.LoadScene(1);
  EXPECT_TRUE(world.sceneLoadPending());
  Frame();
  EXPECT_EQ(world.activeScene().buildIndex(), 1);
  EXPECT_EQ(world.activeScene().name(), "b");
  EXPECT_EQ(built, 2);
  auto ev = Take();
  EXPECT_NE(std::find(ev.begin(), ev.end(), "In a.OnDestroy"), ev.end());
  EXPECT_EQ(std::find(ev.begin(), ev.end(), "Keep.OnDestroy"), ev.end());
  EXPECT_EQ(ev.back(), "In b.OnEnable");
  EXPECT_EQ(world.FindObjectsOfType<Rec>().size(), 2u);
  log::Capture cap;
  world.LoadScene(7);
  EXPECT_FALSE(world.sceneLoadPending());
  EXPECT_EQ(cap.count(log::Level::Error, "outside the build list"), 1);
}

Routine WaitForever() {
  for (;;) co_await WaitFrame{};
}

// Unloading and the queues it must leave clean: roots go in order, children first; a behaviour
// destroyed while queued for its Start never starts; a batch opened inside a batched Awake runs its
// own part at once; every routine of the unloaded behaviours ends.
TEST_F(LifecycleTest, UnloadAndQueuedWorkKeepTheirOrder) {
  world.settings().scenes = {"scenes/a.json", "scenes/b.json"};
  world.SetSceneBuilder([&](Scene& s) {
    if (s.buildIndex() != 0) return;
    GameObject& r1 = Make("R1");
    r1.AddComponent<Rec>().onAwake = [&](Rec&) {
      world.BeginBatch();
      Make("N").AddComponent<Rec>();
      world.EndBatch();
    };
    Make("C1", &r1).AddComponent<Rec>();
    Make("R2").AddComponent<Rec>();
  });
  world.LoadSceneNow(0);
  EXPECT_EQ(Take(), (V{"R1.Awake", "N.Awake", "N.OnEnable", "R1.OnEnable", "C1.Awake", "C1.OnEnable", "R2.Awake",
                       "R2.OnEnable"}));
  auto* r2 = world.activeScene().FindByPath("/R2")->GetComponent<Rec>();
  r2->onUpdate = [&](Rec&) {
    GameObject& late = Make("Late");
    late.AddComponent<Rec>();
    world.Destroy(late);  // queued for the next start pass, destroyed before it
  };
  Frame();
  r2->onUpdate = nullptr;
  for (const char* path : {"/R1", "/R1/C1", "/R2"})
    world.activeScene().FindByPath(path)->GetComponent<Rec>()->StartRoutine(WaitForever());
  Take();
  Frame();
  EXPECT_EQ(Take(), (V{"N.Update", "R1.Update", "C1.Update", "R2.Update"})) << "Late never starts";
  EXPECT_EQ(world.routines().Count(), 3u);

  world.LoadSceneNow(1);
  EXPECT_EQ(Take(), (V{"C1.OnDisable", "C1.OnDestroy", "R1.OnDisable", "R1.OnDestroy", "R2.OnDisable",
                       "R2.OnDestroy", "N.OnDisable", "N.OnDestroy"}));
  EXPECT_EQ(world.routines().Count(), 0u);
  EXPECT_EQ(world.liveBehaviourCount(), 0);
  EXPECT_EQ(world.activeScene().rootCount(), 0);
}

}  // namespace
