// Keeps the walk-throughs of docs/signals.md in step with the game: the first level is played
// headless through the app by its own win and lose scripts (pointer events, as a player's), a
// listener on the level's bus notes every record fired, and the order in which each record is
// first fired must be the one the page gives on its line "First firings, as <script> plays it:".
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "framework/di/MonoDI.h"
#include "framework/samples/signals/InputSignalData.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/ClickTutoralUi.h"
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/StartMenu.h"
#include "game/camera/OnSetCameraPosition.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/tutorial/ShowHoldTutorial.h"
#include "game/ui/OnClickFlyButton.h"
#include "game/ui/OnSetTimer.h"
#include "game/ui/OnShowFlyButton.h"
#include "game/ui/OnShowStartButton.h"
#include "tests/game/GeneratedDocBlock.h"
#include "tests/support/AppFlowFixture.h"

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace GameTests {
namespace {

using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;

// Has no behaviour of its own; it exists to be the live target that the bus subscriptions of the
// listener belong to.
struct Journal : engine::Behaviour {};

// Reduces A::B::C to C and returns a name without a qualifier unchanged. Page names and type names
// both pass through it, so they compare equal however they are qualified.
std::string ShortName(const std::string& qualified) {
  const auto at = qualified.rfind("::");
  return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

// The record names (last part) on the page's line that holds `marker`, in order.
std::vector<std::string> PageSequence(const std::string& marker) {
  const std::string text = doctest::ReadText(std::string(HELI_SOURCE_DIR) + "/docs/signals.md");
  const auto at = text.find(marker);
  // A missing marker gives an empty list, which then differs from the played order and fails the
  // test.
  if (at == std::string::npos) return {};
  // The sequence may wrap over several lines, as it ends at the next blank line. Without one, end
  // is npos and the length stays large enough for substr to take the rest of the text.
  const auto end = text.find("\n\n", at);
  const std::string para = text.substr(at + marker.size(), end - at - marker.size());
  // Only backticked words made of letters, digits, underscores and colons count as records, so a
  // quoted path with slashes or dots is passed over.
  static const std::regex name(R"(`([\w:]+)`)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(para.begin(), para.end(), name), e; it != e; ++it) out.push_back(ShortName((*it)[1]));
  return out;
}

// Play drives the app and Note fills firsts_, which Play also polls to learn that the level has
// finished. GoogleTest makes a new fixture for each test, so the list starts empty for every
// script.
class SignalWalkthrough : public flowtest::AppFlowFixture {
 protected:
  // Plays level 1 by the script until `seconds` of game time or `seconds` after the finish signal.
  std::vector<std::string> Play(const std::string& script, double untilAfterFinish) {
    engine::AppOptions o;
    o.headless = true;
    o.level = 1;
    o.dataDir = dataDir.string();
    o.input = std::string(HELI_SOURCE_DIR) + "/content/scenes/levels/" + script;
    app = std::make_unique<engine::App>(o);
    app->Start();
    // The listener is set up after Start, when the level's container can be reached, and before
    // the first Step, so what the stepped frames fire is noted.
    auto* journal = &app->world().CreateGameObject("Journal").AddComponent<Journal>();
    auto* bus = Template::Scripts::DI::MonoDI::Instance()->signalBus();
    EXPECT_NE(bus, nullptr);
    // An ASSERT can't be used in a function that returns a value, hence the explicit return before
    // the bus is dereferenced.
    if (!bus) return {};
    // A subscription covers one record type, so each record needs its own call; one left out here
    // would be absent from the played order. The order of these calls doesn't set the order of the
    // result.
    Note<Template::Scripts::UI::StartMenu::StartMenu::OnStartLevel>(*bus, journal);
    Note<FinishSignal>(*bus, journal);
    Note<Template::Scripts::UI::Tutorial::ClickTutoralUi::ClickTutorialSignal>(*bus, journal);
    Note<Template::Scripts::UI::Tutorial::ClickTutoralUi::ClickTutorialAnchorPositionSignal>(*bus, journal);
    Note<Template::Samples::Signals::InputSignalData>(*bus, journal);
    Note<Project::Scripts::OnClickFlyButton>(*bus, journal);
    Note<Project::Scripts::OnShowFlyButton>(*bus, journal);
    Note<Project::Scripts::Ui::OnShowStartButton>(*bus, journal);
    Note<Project::Scripts::Ui::OnSetTimer>(*bus, journal);
    Note<Project::Scripts::Tutorial::ShowHoldTutorial>(*bus, journal);
    Note<Project::Scripts::Cam::OnSetCameraPosition>(*bus, journal);
    Note<Project::Scripts::Cam::OnStartSlowMo>(*bus, journal);
    const engine::Scene* level = &app->world().activeScene();
    double finishedAt = -1;
    // Play also stops when another scene becomes active, or at 60 seconds of game time even if the
    // wait after the finish is still running.
    while (&app->world().activeScene() == level && engine::Time::time() < 60) {
      app->Step();
      // The negative value means not finished yet, so the time is taken once, after the step that
      // noted the signal. With a finish at 20 s and a wait of 3, stepping goes on until the time
      // reaches 23 s, which lets later records join the list.
      if (finishedAt < 0 && std::find(firsts_.begin(), firsts_.end(), "FinishSignal") != firsts_.end())
        finishedAt = engine::Time::time();
      if (finishedAt >= 0 && engine::Time::time() >= finishedAt + untilAfterFinish) break;
    }
    EXPECT_GE(finishedAt, 0) << script << " did not finish the level within 60 s";
    return firsts_;
  }

 private:
  template <typename T>
  void Note(Template::Scripts::Signal::SignalBus& bus, Journal* journal) {
    // The payload is ignored and only the type's name is kept, at its first firing: A, B, A leaves
    // A, B.
    bus.Sub<T>(journal, [this](T) {
      const std::string name = ShortName(engine::TypeName(typeid(T)));
      if (std::find(firsts_.begin(), firsts_.end(), name) == firsts_.end()) firsts_.push_back(name);
    });
  }
  // Holds short names without duplicates, in order of first firing.
  std::vector<std::string> firsts_;
};

// Writes the names in the page's own notation, so the text in a failure message can be pasted
// after the marker and PageSequence will read back the same list.
std::string Arrows(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "`" : " → `") + n + "`";
  return out;
}

TEST_F(SignalWalkthrough, AWinFiresItsRecordsInThePagesOrder) {
  // The marker must match the page character for character, backticks included. Reading starts
  // behind it, so the script path it quotes is not taken for a record.
  const char* marker = "First firings, as `content/scenes/levels/level-01.win.input` plays it:";
  const std::vector<std::string> played = Play("level-01.win.input", 3.0);
  EXPECT_EQ(PageSequence(marker), played) << "docs/signals.md, the line \"" << marker << "\", should give "
                                          << Arrows(played) << " (and the walk-through agree with it)";
}

// A loss must fire FinishSignal too, because Play waits for that record by name and doesn't look
// at its IsWin.
TEST_F(SignalWalkthrough, ALossFiresItsRecordsInThePagesOrder) {
  const char* marker = "First firings, as `content/scenes/levels/level-01.lose.input` plays it:";
  const std::vector<std::string> played = Play("level-01.lose.input", 3.0);
  EXPECT_EQ(PageSequence(marker), played) << "docs/signals.md, the line \"" << marker << "\", should give "
                                          << Arrows(played) << " (and the walk-through agree with it)";
}

}  // namespace
}  // namespace GameTests
