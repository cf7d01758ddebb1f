#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine {
namespace {

// Pointer edges and held state as one comparable value, for readable expectations.
struct PointerSnap {
  bool down, up, held;
  bool operator==(const PointerSnap&) const = default;
};
PointerSnap snap(const InputState& s) { return {s.pointerDown(), s.pointerUp(), s.pointerHeld()}; }
std::ostream& operator<<(std::ostream& os, const PointerSnap& p) {
  return os << "{down " << p.down << ", up " << p.up << ", held " << p.held << "}";
}

TEST(InputStatePointer, EdgesAcrossFrames) {
  InputState s;
  s.BeginFrame();
  s.PointerDown({10, 20});
  EXPECT_EQ(snap(s), (PointerSnap{true, false, true}));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(10, 20));

  s.BeginFrame();  // held on, edge gone
  EXPECT_EQ(snap(s), (PointerSnap{false, false, true}));
  s.PointerMove({30, 40});
  EXPECT_EQ(s.pointerPosition(), glm::vec2(30, 40));

  s.BeginFrame();
  s.PointerUp({31, 41});
  EXPECT_EQ(snap(s), (PointerSnap{false, true, false}));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(31, 41));

  s.BeginFrame();
  EXPECT_EQ(snap(s), (PointerSnap{false, false, false}));
  s.PointerMove({5, 6});  // hovering moves the cursor without pressing
  EXPECT_EQ(s.pointerPosition(), glm::vec2(5, 6));
  EXPECT_EQ(snap(s), (PointerSnap{false, false, false}));
}

TEST(InputStatePointer, DownAndUpInOneFrameBothReport) {
  InputState s;
  s.BeginFrame();
  s.PointerDown({1, 2});
  s.PointerUp({3, 4});
  EXPECT_EQ(snap(s), (PointerSnap{true, true, false}));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(3, 4));
  s.BeginFrame();
  EXPECT_EQ(snap(s), (PointerSnap{false, false, false}));
}

// A frame can hold a press and the moves after it: the press keeps where it went down, for the
// mouse and for a first finger alike.
TEST(InputStatePointer, APressKeepsWhereItWentDownThoughThePointerMovesOnInTheFrame) {
  InputState s;
  s.BeginFrame();
  s.PointerDown({10, 20});
  s.PointerMove({300, 400});
  EXPECT_EQ(s.pointerPressPosition(), glm::vec2(10, 20));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(300, 400));
  s.BeginFrame();
  s.PointerUp({300, 400});
  EXPECT_EQ(s.pointerPressPosition(), glm::vec2(10, 20)) << "the last press, until the next one";
  s.BeginFrame();
  s.TouchDown(3, {50, 60});
  s.TouchMove(3, {70, 80});
  EXPECT_EQ(s.pointerPressPosition(), glm::vec2(50, 60));
  Input::SetCurrent(&s);
  EXPECT_EQ(Input::mousePressPosition(), glm::vec3(50, 60, 0));
  Input::SetCurrent(nullptr);
}

TEST(InputStatePointer, RepeatedPressOrStrayReleaseIsNoEdge) {
  InputState s;
  s.PointerUp({1, 1});  // release without a press
  EXPECT_EQ(snap(s), (PointerSnap{false, false, false}));
  s.PointerDown({1, 1});
  s.BeginFrame();
  s.PointerDown({2, 2});  // missed release: still the same press
  EXPECT_EQ(snap(s), (PointerSnap{false, false, true}));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(2, 2));
}

TEST(InputStateTouch, FirstFingerDrivesThePrimaryPointer) {
  InputState s;
  s.BeginFrame();
  s.TouchDown(7, {100, 200});
  s.TouchDown(8, {300, 400});  // second finger: listed, but not the pointer
  EXPECT_EQ(snap(s), (PointerSnap{true, false, true}));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(100, 200));
  ASSERT_EQ(s.touchCount(), 2);
  EXPECT_EQ(s.touch(0).fingerId, 7);
  EXPECT_EQ(s.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(s.touch(1).fingerId, 8);

  s.BeginFrame();
  s.TouchMove(8, {310, 400});
  s.TouchMove(7, {110, 205});
  EXPECT_EQ(s.pointerPosition(), glm::vec2(110, 205));
  s.PointerDown({0, 0});  // the mouse is ignored while a touch drives the pointer
  EXPECT_EQ(s.pointerPosition(), glm::vec2(110, 205));
  EXPECT_EQ(snap(s), (PointerSnap{false, false, true}));
  EXPECT_EQ(s.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(s.touch(0).deltaPosition, glm::vec2(10, 5));

  s.BeginFrame();
  s.TouchUp(7, {120, 205});  // the first finger lifts: pointer up; finger 8 does not take over
  EXPECT_EQ(snap(s), (PointerSnap{false, true, false}));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(120, 205));
  EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(s.touch(1).phase, TouchPhase::Stationary);
  s.TouchMove(8, {500, 500});
  EXPECT_EQ(s.pointerPosition(), glm::vec2(120, 205));

  s.BeginFrame();  // the ended touch is dropped
  ASSERT_EQ(s.touchCount(), 1);
  EXPECT_EQ(s.touch(0).fingerId, 8);
  s.TouchDown(9, {1, 1});  // finger 8 still down: 9 is not a first finger
  EXPECT_FALSE(s.pointerHeld());

  s.BeginFrame();
  s.TouchUp(8, {500, 500});
  s.TouchUp(9, {1, 1});
  s.BeginFrame();
  EXPECT_EQ(s.touchCount(), 0);
  s.TouchDown(10, {50, 60});  // an empty screen again: the next finger is the pointer
  EXPECT_EQ(snap(s), (PointerSnap{true, false, true}));
  EXPECT_EQ(s.pointerPosition(), glm::vec2(50, 60));
}

TEST(InputStateTouch, TapWithinOneFrameAndCancel) {
  InputState s;
  s.BeginFrame();
  s.TouchDown(1, {5, 5});
  s.TouchUp(1, {6, 5});
  EXPECT_EQ(snap(s), (PointerSnap{true, true, false}));
  ASSERT_EQ(s.touchCount(), 1);
  EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);

  s.BeginFrame();
  s.TouchDown(2, {7, 7});
  s.BeginFrame();
  s.TouchCancel(2);
  EXPECT_EQ(snap(s), (PointerSnap{false, true, false}));
  EXPECT_EQ(s.touch(0).phase, TouchPhase::Canceled);
  s.TouchMove(2, {9, 9});  // a withdrawn finger no longer moves
  EXPECT_EQ(s.touch(0).position, glm::vec2(7, 7));
}

TEST(InputStateTouch, MouseHeldKeepsTouchesOffThePointer) {
  InputState s;
  s.PointerDown({1, 1});
  s.TouchDown(3, {50, 50});
  EXPECT_EQ(s.pointerPosition(), glm::vec2(1, 1));
  s.TouchUp(3, {50, 50});
  EXPECT_TRUE(s.pointerHeld());
  EXPECT_FALSE(s.pointerUp());
}

TEST(InputStateKeys, EdgesAndHeld) {
  InputState s;
  s.BeginFrame();
  s.KeyDown(KeyCode::W);
  s.KeyDown(KeyCode::Space);
  s.KeyUp(KeyCode::Space);
  EXPECT_TRUE(s.keyDown(KeyCode::W));
  EXPECT_TRUE(s.keyHeld(KeyCode::W));
  EXPECT_FALSE(s.keyUp(KeyCode::W));
  EXPECT_TRUE(s.keyDown(KeyCode::Space));
  EXPECT_TRUE(s.keyUp(KeyCode::Space));
  EXPECT_FALSE(s.keyHeld(KeyCode::Space));
  EXPECT_FALSE(s.keyHeld(KeyCode::A));

  s.BeginFrame();
  s.KeyDown(KeyCode::W);  // auto-repeat: not a new press
  EXPECT_FALSE(s.keyDown(KeyCode::W));
  EXPECT_TRUE(s.keyHeld(KeyCode::W));
  EXPECT_FALSE(s.keyUp(KeyCode::Space));
  EXPECT_TRUE(s.anyHeld());

  s.BeginFrame();
  s.KeyUp(KeyCode::W);
  EXPECT_TRUE(s.keyUp(KeyCode::W));
  EXPECT_FALSE(s.anyHeld());
  s.KeyUp(KeyCode::W);  // released twice: still one release
  s.KeyDown(KeyCode::None);
  EXPECT_FALSE(s.keyHeld(KeyCode::None));
  EXPECT_FALSE(s.anyHeld());
}

TEST(KeyCodeNames, EnumeratorNamesExactlyAndCaseSensitive) {
  struct Case {
    KeyCode key;
    std::string_view name;
  } cases[] = {{KeyCode::None, "None"},     {KeyCode::A, "A"},
               {KeyCode::W, "W"},           {KeyCode::Z, "Z"},
               {KeyCode::Alpha0, "Alpha0"}, {KeyCode::Alpha9, "Alpha9"},
               {KeyCode::Space, "Space"},   {KeyCode::Escape, "Escape"},
               {KeyCode::Return, "Return"}, {KeyCode::LeftControl, "LeftControl"},
               {KeyCode::RightArrow, "RightArrow"}};
  for (const Case& c : cases) {
    EXPECT_EQ(KeyName(c.key), c.name);
    KeyCode parsed = KeyCode::None;
    EXPECT_TRUE(ParseKeyName(c.name, parsed)) << c.name;
    EXPECT_EQ(parsed, c.key) << c.name;
  }
  for (std::size_t i = 0; i < kKeyCodeCount; ++i) {  // every name parses back to its key
    KeyCode parsed = KeyCode::None;
    ASSERT_TRUE(ParseKeyName(KeyName(static_cast<KeyCode>(i)), parsed));
    EXPECT_EQ(static_cast<std::size_t>(parsed), i);
  }
  for (std::string_view bad : {"w", "space", "SPACE", "1", " W", "", "Alpha10"}) {
    KeyCode parsed = KeyCode::Q;
    EXPECT_FALSE(ParseKeyName(bad, parsed)) << bad;
    EXPECT_EQ(parsed, KeyCode::Q);
  }
}

class InputFacade : public ::testing::Test {
 protected:
  void TearDown() override { Input::SetCurrent(nullptr); }
};

TEST_F(InputFacade, WithoutStateNothingIsPressed) {
  Input::SetCurrent(nullptr);
  Input::Current().PointerDown({1, 1});  // feeding the stand-in must not leak into queries
  Input::Current().KeyDown(KeyCode::W);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Input::anyKey());
  EXPECT_FALSE(Input::Current().pointerHeld());
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), glm::vec3(0, 0, 0));
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputFacade, ReadsTheCurrentState) {
  InputState s;
  Input::SetCurrent(&s);
  EXPECT_EQ(&Input::Current(), &s);
  s.TouchDown(4, {12, 34});
  s.KeyDown(KeyCode::Escape);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  for (int other : {1, 2, -1}) {
    EXPECT_FALSE(Input::GetMouseButtonDown(other));
    EXPECT_FALSE(Input::GetMouseButton(other));
  }
  EXPECT_EQ(Input::mousePosition(), glm::vec3(12, 34, 0));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
  EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::anyKeyDown());
  s.BeginFrame();
  s.TouchUp(4, {12, 34});
  s.KeyUp(KeyCode::Escape);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(1));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::anyKey());
}

}  // namespace
}  // namespace engine
