#include "framework/Registration.h"

#include "engine/content/Registry.h"

namespace Template {

void RegisterFrameworkTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each area of the framework registers its own types here.
}

}  // namespace Template
