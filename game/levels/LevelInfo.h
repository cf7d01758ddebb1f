#pragma once
// What a level states about itself, on one object of the level scene:
//   _difficulty  how many of the three naive full placements (every head on its nearest connector;
//                the connectors farthest left on the screen; a random placement, counted lost when
//                it loses for most seeds) lose this level: 0 for a level that any sensible placement
//                wins, up to 3. The strategy suite (`heli-rescue --strategies`) measures it and a
//                test keeps the stated number true.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts::Levels {

class LevelInfo : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();
  int difficulty() const { return _difficulty; }

 private:
  int _difficulty = 0;
};

// Marks a loose body carried on the stretcher (a crate, a bag): part of the load whose centre the
// ropes must share. The object's Rigidbody is its mass.
class Cargo : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();
};

}  // namespace Project::Scripts::Levels
