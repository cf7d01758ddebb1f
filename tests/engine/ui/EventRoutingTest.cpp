// Routing of the primary pointer: which element takes a press, where up and click go, what the
// ray cast lists, and presses on colliders when no element is under the pointer.
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <string>
#include <vector>

namespace engine::ui {
namespace {

std::vector<std::string>* gLog = nullptr;

// Logs every pointer event it receives as "<object>:<event>".
class Probe : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  void OnPointerDown(PointerEventData&) override { gLog->push_back(name() + ":down"); }
  void OnPointerUp(PointerEventData&) override { gLog->push_back(name() + ":up"); }
  void OnPointerClick(PointerEventData&) override { gLog->push_back(name() + ":click"); }
};

class ColliderProbe : public Behaviour, public IColliderPointerHandler {
 public:
  void OnMouseDown() override { gLog->push_back(name() + ":mousedown"); }
  void OnMouseUp() override { gLog->push_back(name() + ":mouseup"); }
  void OnMouseUpAsButton() override { gLog->push_back(name() + ":mouseclick"); }
};

// A over 440..640 × 860..1060; B, a later sibling, over 540..740 × 860..1060 (drawn above A).
struct Scene2 {
  GameObject* canvas;
  GameObject* a;
  GameObject* b;
};

struct Step {
  enum Kind { Down, Move, Up } kind;
  Vector2 at;
};

struct RoutingCase {
  const char* name;
  std::function<void(testing::UiWorld&, Scene2&)> setup;
  std::vector<Step> steps;
  std::vector<std::string> expected;
};

constexpr Vector2 kInA{480, 960}, kOverlap{590, 960}, kInB{700, 960}, kOutside{100, 100};

class TwoElements : public testing::UiWorld {
 protected:
  Scene2 Build() {
    Scene2 s;
    s.canvas = &MakeCanvas();
    s.a = &MakeImage(*s.canvas, "A", {540, 960}, {200, 200}).gameObject();
    s.a->AddComponent<Probe>();
    s.b = &MakeImage(*s.canvas, "B", {640, 960}, {200, 200}).gameObject();
    s.b->AddComponent<Probe>();
    return s;
  }
  std::vector<std::string> log;
};

class EventRouting : public TwoElements, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(EventRouting, SendsDownUpAndClickWhereTheyBelong) {
  gLog = &log;
  Scene2 s = Build();
  if (GetParam().setup) GetParam().setup(*this, s);
  Frame();
  for (const Step& st : GetParam().steps) {
    if (st.kind == Step::Down) Down(st.at);
    if (st.kind == Step::Move) Move(st.at);
    if (st.kind == Step::Up) Up(st.at);
  }
  EXPECT_EQ(log, GetParam().expected);
  gLog = nullptr;
}

const RoutingCase kRouting[] = {
    {"DownAndUpInside", nullptr, {{Step::Down, kInA}, {Step::Up, kInA}}, {"A:down", "A:up", "A:click"}},
    {"UpOutsideGoesToThePressedElementWithoutClick", nullptr,
     {{Step::Down, kInA}, {Step::Move, kOutside}, {Step::Up, kOutside}}, {"A:down", "A:up"}},
    {"DownOutsideUpInsideIsNothing", nullptr, {{Step::Down, kOutside}, {Step::Up, kInA}}, {}},
    {"OverlapGoesToTheTopmost", nullptr, {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"B:down", "B:up", "B:click"}},
    {"UpOverAnotherElementIsNoClick", nullptr, {{Step::Down, kInA}, {Step::Move, kInB}, {Step::Up, kInB}},
     {"A:down", "A:up"}},
    {"NonInteractableGroupIsSkipped",
     [](testing::UiWorld&, Scene2& s) { s.b->AddComponent<CanvasGroup>().SetInteractable(false); },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"A:down", "A:up", "A:click"}},
    {"NonInteractableButtonIsSkipped",
     [](testing::UiWorld&, Scene2& s) { s.b->AddComponent<Button>().SetInteractable(false); },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"A:down", "A:up", "A:click"}},
    {"DisabledNonInteractableGroupIsIgnored",
     [](testing::UiWorld&, Scene2& s) {
       auto& g = s.b->AddComponent<CanvasGroup>();
       g.SetInteractable(false);
       g.SetEnabled(false);
     },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"B:down", "B:up", "B:click"}},
    {"NonInteractableGroupOnTheCanvasSkipsEverything",
     [](testing::UiWorld&, Scene2& s) { s.canvas->AddComponent<CanvasGroup>().SetInteractable(false); },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {}},
    {"GroupNotBlockingLetsThrough",
     [](testing::UiWorld&, Scene2& s) { s.b->AddComponent<CanvasGroup>().SetBlocksRaycasts(false); },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"A:down", "A:up", "A:click"}},
    {"InactiveElementIsSkipped", [](testing::UiWorld&, Scene2& s) { s.b->SetActive(false); },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"A:down", "A:up", "A:click"}},
    {"DisabledGraphicIsSkipped", [](testing::UiWorld&, Scene2& s) { s.b->GetComponent<Image>()->SetEnabled(false); },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"A:down", "A:up", "A:click"}},
    {"NoRaycastTargetIsSkipped",
     [](testing::UiWorld&, Scene2& s) { s.b->GetComponent<Image>()->SetRaycastTarget(false); },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"A:down", "A:up", "A:click"}},
    {"ChildWithoutHandlerReachesItsParent",
     [](testing::UiWorld& w, Scene2& s) { w.MakeImage(*s.a, "Label", {50, 100}, {60, 60}); },  // over 440..500
     {{Step::Down, kInA}, {Step::Up, kInA}}, {"A:down", "A:up", "A:click"}},
    {"HigherSortingOrderCanvasWinsWhateverItsPlace",
     [](testing::UiWorld& w, Scene2& s) {
       GameObject& top = w.MakeCanvas("Top", 5);
       top.transform().SetSiblingIndex(0);
       w.MakeImage(top, "C", {590, 960}, {20, 20}).gameObject().AddComponent<Probe>();
       (void)s;
     },
     {{Step::Down, kOverlap}, {Step::Up, kOverlap}}, {"C:down", "C:up", "C:click"}},
};

INSTANTIATE_TEST_SUITE_P(Table, EventRouting, ::testing::ValuesIn(kRouting),
                         [](const auto& info) { return std::string(info.param.name); });

// What nested groups say together: alpha multiplies, interactable and blocksRaycasts need every
// enabled group on the object and its ancestors to agree; a disabled group has no say.
class GroupEffects : public testing::UiWorld {};

TEST_F(GroupEffects, NestedGroupsCombineAndDisabledOnesAreIgnored) {
  GameObject& canvas = MakeCanvas();
  GameObject& panel = MakeElement(canvas, "Panel", {540, 960}, {400, 400}).gameObject();
  GameObject& leaf = MakeElement(panel, "Leaf", {200, 200}, {50, 50}).gameObject();
  auto expect = [&](float alpha, bool interactable, bool blocks, const char* what) {
    SCOPED_TRACE(what);
    const CanvasGroup::Effect e = CanvasGroup::Of(leaf);
    EXPECT_FLOAT_EQ(e.alpha, alpha);
    EXPECT_EQ(e.interactable, interactable);
    EXPECT_EQ(e.blocksRaycasts, blocks);
    EXPECT_EQ(CanvasGroup::InteractableAt(leaf), interactable);
  };
  expect(1.f, true, true, "no groups");
  auto& top = canvas.AddComponent<CanvasGroup>();
  top.SetAlpha(0.5f);
  auto& mid = panel.AddComponent<CanvasGroup>();
  mid.SetAlpha(0.5f);
  mid.SetInteractable(false);
  expect(0.25f, false, true, "two groups, the inner one not interactable");
  mid.SetEnabled(false);
  expect(0.5f, true, true, "the inner group disabled");
  top.SetBlocksRaycasts(false);
  top.SetInteractable(false);
  expect(0.5f, false, false, "the outer group says no");
  auto& own = leaf.AddComponent<CanvasGroup>();
  own.SetAlpha(0.f);
  expect(0.f, false, false, "a group on the element itself");
}

// A long frame (a hitch, a slow device) can hold several pointer events: each goes where it happened.
struct LongFrameCase {
  const char* name;
  std::vector<std::vector<Step>> frames;  // the events each frame holds, in order
  std::vector<std::string> expected;
};

void PrintTo(const LongFrameCase& c, std::ostream* os) { *os << c.name; }

class LongFrames : public TwoElements, public ::testing::WithParamInterface<LongFrameCase> {};

TEST_P(LongFrames, RoutesEachEventWhereItHappened) {
  gLog = &log;
  Build();
  Frame();
  for (const std::vector<Step>& frame : GetParam().frames)
    Frame([&frame](InputState& in) {
      for (const Step& st : frame) {
        if (st.kind == Step::Down) in.PointerDown(st.at);
        if (st.kind == Step::Move) in.PointerMove(st.at);
        if (st.kind == Step::Up) in.PointerUp(st.at);
      }
    });
  EXPECT_EQ(log, GetParam().expected);
  gLog = nullptr;
}

const LongFrameCase kLongFrames[] = {
    {"TapThenMoveAwayClicksWhereItWentDown", {{{Step::Down, kInA}, {Step::Up, kInA}, {Step::Move, kOutside}}},
     {"A:down", "A:up", "A:click"}},
    {"PressThenMoveAwayPressesWhereItWentDown", {{{Step::Down, kInA}, {Step::Move, kInB}}, {{Step::Up, kInB}}},
     {"A:down", "A:up"}},
    {"ReleaseThenNewPressKeepsTheNewPress",
     {{{Step::Down, kInA}}, {{Step::Up, kInA}, {Step::Down, kInB}}, {{Step::Up, kInB}}},
     {"A:down", "A:up", "A:click", "B:down", "B:up", "B:click"}},
};

INSTANTIATE_TEST_SUITE_P(Table, LongFrames, ::testing::ValuesIn(kLongFrames),
                         [](const auto& info) { return std::string(info.param.name); });

using EventSystemTest = testing::UiWorld;

TEST_F(EventSystemTest, RaycastAllListsTopmostFirstAndIsEmptyOverEmptySpace) {
  GameObject& canvas = MakeCanvas();
  MakeImage(canvas, "A", {540, 960}, {200, 200});
  MakeImage(canvas, "B", {640, 960}, {200, 200});
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  PointerEventData data;
  std::vector<RaycastResult> results;
  data.position = kOverlap;
  es->RaycastAll(data, results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].gameObject->name(), "B");
  EXPECT_EQ(results[1].gameObject->name(), "A");
  data.position = kOutside;
  es->RaycastAll(data, results);
  EXPECT_TRUE(results.empty());
}

TEST_F(EventSystemTest, ButtonTintsWhileHeldAndClicksOnce) {
  GameObject& canvas = MakeCanvas();
  Image& img = MakeImage(canvas, "Fly", {540, 960}, {200, 200});
  Button& button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick().AddListener([&] { ++clicks; });
  Frame();
  EXPECT_EQ(img.tint(), button.normalColor());
  Down(kInA);
  EXPECT_EQ(img.tint(), button.pressedColor());
  EXPECT_TRUE(button.isPressed());
  Up(kInA);
  EXPECT_EQ(img.tint(), button.normalColor());
  EXPECT_EQ(clicks, 1);
  button.SetInteractable(false);
  Down(kInA);
  Up(kInA);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(img.tint(), button.disabledColor());
}

TEST_F(EventSystemTest, PressedElementDestroyedBeforeTheUpIsNoCrash) {
  std::vector<std::string> log;
  gLog = &log;
  GameObject& canvas = MakeCanvas();
  GameObject& a = MakeImage(canvas, "A", {540, 960}, {200, 200}).gameObject();
  a.AddComponent<Probe>();
  Frame();
  Down(kInA);
  world.Destroy(a);
  Frame();
  Up(kInA);
  EXPECT_EQ(log, std::vector<std::string>{"A:down"});
  gLog = nullptr;
}

// A box at the origin seen by the main camera from z = −10: the screen centre is on it.
class ColliderPresses : public testing::UiWorld {
 protected:
  ColliderPresses() {
    GameObject& cam = world.CreateGameObject("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>();
    GameObject& box = world.CreateGameObject("Box");
    box.AddComponent<BoxCollider>();
    box.AddComponent<ColliderProbe>();
    gLog = &log;
  }
  ~ColliderPresses() override { gLog = nullptr; }
  std::vector<std::string> log;
  static constexpr Vector2 kCentre{540, 960}, kCorner{5, 5};
};

TEST_F(ColliderPresses, DownUpAndClickOnTheCollider) {
  Frame();
  Down(kCentre);
  Up(kCentre);
  EXPECT_EQ(log, (std::vector<std::string>{"Box:mousedown", "Box:mouseup", "Box:mouseclick"}));
}

TEST_F(ColliderPresses, ReleaseElsewhereIsUpWithoutClick) {
  Frame();
  Down(kCentre);
  Move(kCorner);
  Up(kCorner);
  EXPECT_EQ(log, (std::vector<std::string>{"Box:mousedown", "Box:mouseup"}));
}

TEST_F(ColliderPresses, AnElementOverTheColliderTakesThePress) {
  GameObject& canvas = MakeCanvas();
  MakeImage(canvas, "Cover", {540, 960}, {300, 300});
  Frame();
  Down(kCentre);
  Up(kCentre);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine::ui
