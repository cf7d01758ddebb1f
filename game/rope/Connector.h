#pragma once
// An attach place of the stretcher: its object has a trigger collider that a rope head touches. Free
// from the start until a head attaches, free again when that head is picked up.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts {

class Connector : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  bool IsFree() const { return _isFree; }
  void Attach() { _isFree = false; }
  void Detach() { _isFree = true; }

  // Content and the dump see IsFree; game code changes it only through Attach and Detach.
  void SetFreeFromContent(bool free) { _isFree = free; }

 private:
  bool _isFree = true;
};

}  // namespace Project::Scripts
