#include "utils/Registration.h"

#include "engine/content/Registry.h"

namespace PellarUtils {

void RegisterUtilsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each area of the utility library registers its own types here.
}

}  // namespace PellarUtils
