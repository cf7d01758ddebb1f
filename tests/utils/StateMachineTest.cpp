// The state machine: delayed enters, the old state kept active until the new one enters, requests
// that are ignored or that cancel a pending enter, and the states list read from and cloned with
// content.
#include "utils/StateMachine/StateMachine.h"

#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "utils/Registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using PellarUtils::StateMachine::State;
using PellarUtils::StateMachine::StateData;
using PellarUtils::StateMachine::StateMachine;

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Logs "<object>.enter" and "<object>.exit"; counts its update calls.
class RecordingState : public State {
 public:
  int updates = 0;
  int fixedUpdates = 0;
  std::function<void()> onExit;
  void StateEnter() override { Log().push_back(name() + ".enter"); }
  void StateUpdate() override { ++updates; }
  void StateFixedUpdate() override { ++fixedUpdates; }
  void StateExit() override {
    Log().push_back(name() + ".exit");
    if (onExit) onExit();
  }
};

std::vector<std::string> TakeLog() { return std::exchange(Log(), {}); }

struct StateMachineTest : ::testing::Test {
  engine::World world;
  StateMachine* machine = nullptr;
  RecordingState *a = nullptr, *b = nullptr, *c = nullptr;

  void SetUp() override {
    Log().clear();
    world.BeginBatch();
    engine::GameObject& go = world.CreateGameObject("Machine");
    machine = &go.AddComponent<StateMachine>();
    const auto state = [&](const char* name) {
      return &world.CreateGameObject(name, &go.transform()).AddComponent<RecordingState>();
    };
    a = state("A");
    b = state("B");
    c = state("C");
    machine->states = {{"A", a}, {"B", b}, {"C", c}};
    world.EndBatch();
    Frame();
    machine->SetState("A", 0);
    Frame();
    ASSERT_EQ(TakeLog(), std::vector<std::string>{"A.enter"});
  }
  void Frame() { world.RunFrame(0.1f); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

TEST_F(StateMachineTest, StatesKnowTheirMachineAndNothingEntersByItself) {
  for (RecordingState* s : {a, b, c}) EXPECT_EQ(s->StateMachine.get(), machine);
  engine::World fresh;
  auto& idle = fresh.CreateGameObject("Idle").AddComponent<StateMachine>();
  fresh.RunFrame(0.1f);
  EXPECT_EQ(idle.ActiveState(), nullptr);
  EXPECT_EQ(idle.ActiveStateName(), "");
}

TEST_F(StateMachineTest, AskingForTheActiveStateDoesNothing) {
  machine->SetState("A", 0.3f);
  Frames(5);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  EXPECT_EQ(machine->ActiveStateName(), "A");
  EXPECT_EQ(machine->ActiveState(), a);
}

TEST_F(StateMachineTest, ZeroDelayEntersOnALaterFrameWhileTheOldStateKeepsItsUpdates) {
  const int updatesBefore = a->updates;
  machine->SetState("B", 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"A.exit"}) << "the old state exits at once";
  EXPECT_EQ(machine->ActiveStateName(), "B");
  EXPECT_EQ(machine->ActiveState(), a) << "B does not enter within the call";
  const int fixedBefore = a->fixedUpdates;
  Frame();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"B.enter"});
  EXPECT_EQ(a->updates, updatesBefore + 1) << "A was updated in the frame B entered";
  EXPECT_GT(a->fixedUpdates, fixedBefore);
  EXPECT_EQ(b->updates, 0);
  EXPECT_EQ(b->fixedUpdates, 0);
  Frame();
  EXPECT_EQ(a->updates, updatesBefore + 1);
  EXPECT_EQ(b->updates, 1);
  EXPECT_GT(b->fixedUpdates, 0);
}

TEST_F(StateMachineTest, AskingForTheOldStateDuringAChangeIsIgnored) {
  machine->SetState("B", 0.3f);
  Frame();
  machine->SetState("A", 0);  // A is still the active state: step ignored
  EXPECT_EQ(machine->ActiveStateName(), "B");
  Frame();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"A.exit"});
  Frame();  // 0.3 s after the request
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"B.enter"});
  EXPECT_EQ(machine->ActiveState(), b);
  EXPECT_EQ(machine->ActiveStateName(), "B");
}

TEST_F(StateMachineTest, ASecondRequestCancelsThePendingEnter) {
  machine->SetState("B", 0.3f);
  Frame();
  machine->SetState("C", 0.3f);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.exit", "A.exit"})) << "A is told to exit a second time";
  Frames(2);  // B's wait would have ended here
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  EXPECT_EQ(machine->ActiveState(), a);
  Frame();  // 0.3 s after the second request
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"C.enter"});
  EXPECT_EQ(machine->ActiveState(), c);
  EXPECT_EQ(machine->ActiveStateName(), "C");
  EXPECT_EQ(b->updates, 0);
}

// The exit hook asks for C while the machine leaves A for B: C, the last request, enters after its
// own delay and the name reads C throughout; B never enters and A exits once.
TEST_F(StateMachineTest, ARequestFromTheExitHookWinsWhole) {
  a->onExit = [&] {
    a->onExit = nullptr;
    machine->SetState("C", 0.2f);
  };
  machine->SetState("B", 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"A.exit"});
  EXPECT_EQ(machine->ActiveStateName(), "C");
  Frame();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{}) << "B's zero delay was never scheduled";
  EXPECT_EQ(machine->ActiveState(), a);
  Frame();  // 0.2 s after the request for C
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"C.enter"});
  EXPECT_EQ(machine->ActiveState(), c);
  EXPECT_EQ(machine->ActiveStateName(), "C");
  // An exit hook that asks every time does not recurse.
  c->onExit = [&] { machine->SetState("A", 0); };
  machine->SetState("B", 0);
  Frame();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"C.exit", "A.enter"}));
  EXPECT_EQ(machine->ActiveStateName(), "A");
}

TEST_F(StateMachineTest, UnknownNameLogsAnErrorAndChangesNothing) {
  engine::log::Capture capture;
  machine->SetState("Jump", 0);
  Frame();
  EXPECT_EQ(capture.count(engine::log::Level::Error, "State does not exist"), 1);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  EXPECT_EQ(machine->ActiveStateName(), "A");
}

// The states list in content: read after the scene is built, later names replacing earlier ones,
// references remapped by Instantiate, and entries without a component refused.
struct StateMachineContentTest : ::testing::Test {
  fs::path root = fs::temp_directory_path() / ("heli-state-machine-" + std::to_string(::getpid()));
  void SetUp() override {
    engine::RegisterEngineTypes();
    PellarUtils::RegisterUtilsTypes();
    engine::content::ComponentRegistry::Instance().Register<RecordingState>("StateMachineTests::RecordingState");
    fs::create_directories(root / "scenes");
    engine::content::SetContentRoot(root);
    engine::content::ResetContentCaches();
    Log().clear();
  }
  void TearDown() override {
    engine::content::ResetContentCaches();
    fs::remove_all(root);
  }
  void WriteScene(const std::string& states) {
    std::ofstream(root / "scenes/machine.json") << R"({ "objects": [ { "name": "Machine", "components": [
        { "type": "PellarUtils::StateMachine::StateMachine", "states": )"
                                                << states << R"( } ],
      "children": [ { "name": "Idle", "components": [ { "type": "RecordingState" } ] },
                    { "name": "Run", "components": [ { "type": "RecordingState" } ] } ] } ] })";
  }
};

TEST_F(StateMachineContentTest, StatesComeFromContentAndFollowAClone) {
  WriteScene(R"([ { "Name": "Idle", "Component": { "ref": "./Idle" } },
                  { "Name": "Run", "Component": { "ref": "./Run" } },
                  { "Name": "Rest", "Component": { "ref": "./Idle" } },
                  { "Name": "Idle", "Component": { "ref": "./Run", "component": "RecordingState" } } ])");
  engine::World world;
  engine::content::InstallSceneBuilder(world);
  world.LoadSceneFileNow("scenes/machine.json");
  engine::GameObject* go = world.activeScene().FindByPath("/Machine");
  ASSERT_NE(go, nullptr);
  auto* machine = go->GetComponent<StateMachine>();
  ASSERT_EQ(machine->states.size(), 4u);
  world.RunFrame(0.1f);

  machine->SetState("Idle", 0);  // the later "Idle" entry won: it names Run
  world.RunFrame(0.1f);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Run.enter"});
  machine->SetState("Rest", 0);
  world.RunFrame(0.1f);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Run.exit", "Idle.enter"}));

  engine::GameObject& copy = engine::Instantiate(*go);
  auto* cloned = copy.GetComponent<StateMachine>();
  ASSERT_EQ(cloned->states.size(), 4u);
  EXPECT_EQ(cloned->states[0].Name, "Idle");
  engine::Transform* idleCopy = copy.transform().Find("Idle");
  ASSERT_NE(idleCopy, nullptr);
  EXPECT_EQ(&cloned->states[0].Component->gameObject(), &idleCopy->gameObject());
  EXPECT_EQ(cloned->states[1].Component->StateMachine.get(), cloned) << "the clone's states belong to the clone";
}

TEST_F(StateMachineContentTest, AnEntryWithoutComponentOrNameIsAContentError) {
  struct Case {
    const char* states;
    const char* message;
  };
  const Case cases[] = {
      {R"([ { "Name": "Idle", "Component": null } ])", "state \"Idle\" needs a Component"},
      {R"([ { "Name": "Idle" } ])", "state \"Idle\" needs a Component"},
      {R"([ { "Component": { "ref": "./Idle" } } ])", "a state needs a \"Name\""},
      {R"([ { "Name": "Idle", "Component": { "ref": "./Idle" }, "Delay": 1 } ])", "unknown key \"Delay\""},
      {R"([ "Idle" ])", "expected a state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    WriteScene(c.states);
    engine::World world;
    engine::content::InstallSceneBuilder(world);
    try {
      world.LoadSceneFileNow("scenes/machine.json");
      ADD_FAILURE() << "loaded without an error";
    } catch (const engine::content::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("StateMachine.states"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
