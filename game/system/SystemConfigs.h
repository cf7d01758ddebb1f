#pragma once
// Holds the scene's three configuration assets; sits on the system container object, and the
// injection container hands it to every InjectedMono (SystemConfigs->GeneralConfigs->RopeHeadSpeed).
// Does nothing at run time.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"
#include "game/configs/GeneralConfigs.h"
#include "game/configs/HelicopterConfigs.h"
#include "game/configs/RopeInstData.h"

namespace Project::Scripts::System {

class SystemConfigs : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<Configs::SObjects::GeneralConfigs> GeneralConfigs;
  engine::Ref<Configs::SObjects::HelicopterConfigs> HelicopterConfigs;
  engine::Ref<Configs::SObjects::RopeInstData> RopeInstData;
};

}  // namespace Project::Scripts::System

namespace Project::Scripts::System {

// The scene's configuration assets as a reader sees them at the moment of use. Without a
// SystemConfigs (or with an asset reference left empty) the reader gets the reference defaults and
// one warning naming the reading object, so a level with a broken container still plays.
const Configs::SObjects::GeneralConfigs& GeneralOf(const Template::Scripts::DI::InjectedMono& reader);
const Configs::SObjects::HelicopterConfigs& HelicopterOf(const Template::Scripts::DI::InjectedMono& reader);

}  // namespace Project::Scripts::System
