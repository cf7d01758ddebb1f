#pragma once
// Fills the marked fields of one injected behaviour from a container's registry.
//
// The fields are those of the behaviour's dynamic class as its registered field table lists them:
// its own fields first, then each base class's (an unregistered class is walked through its most
// derived registered base). Per field, the first marker that fits, in this priority:
//   In        walk the registry from the front, skip destroyed entries, take the first whose dynamic
//             type is exactly the field's declared type, or the class a layer above bound to it
//             (SceneConfigs.h) (no base class or interface match); no match leaves the field as it
//             was. An In field gets no other treatment.
//   Get       the first component of the declared type on the behaviour's own object, or empty;
//   GetChild  the same on the own object or a descendant, inactive descendants included, or empty;
//   Find      the first component of the declared type on an active object of the loaded scenes,
//             or empty.
// Markers apply to single reference fields; Get, GetChild and Find to component types. Other fields
// are not touched.
#include "engine/core/Object.h"

#include <vector>

namespace Template::Scripts::DI {

class InjectedMono;

class GeneralInstaller {
 public:
  void Inject(InjectedMono& to, const std::vector<engine::Ref<engine::Object>>& injection) const;
};

}  // namespace Template::Scripts::DI
