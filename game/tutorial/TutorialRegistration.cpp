#include "game/tutorial/TutorialRegistration.h"

#include "engine/content/Registry.h"
#include "game/tutorial/TutorialCursorHandler.h"
#include "game/tutorial/TutorialPoints.h"

namespace Project {

void RegisterTutorialTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Scripts::Tutorial::TutorialCursorHandler>("Project::Scripts::Tutorial::TutorialCursorHandler");
  r.Register<Scripts::Tutorial::TutorialPoints>("Project::Scripts::Tutorial::TutorialPoints");
}

}  // namespace Project
