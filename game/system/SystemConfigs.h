#pragma once
// Holds the scene's three configuration assets; sits on the system container object, and the
// injection container hands it to every InjectedMono as the scene's configuration holder (the
// framework's SceneConfigs, to which the game's registration binds this class); game code reads it
// with ConfigsOf(*this) (ConfigsOf(*this)->GeneralConfigs->RopeHeadSpeed) or, for the values, with
// GeneralOf and HelicopterOf. Does nothing at run time.
#include "engine/content/FieldTable.h"
#include "framework/di/SceneConfigs.h"
#include "game/configs/GeneralConfigs.h"
#include "game/configs/HelicopterConfigs.h"
#include "game/configs/RopeInstData.h"

namespace Project::Scripts::System {

class SystemConfigs : public Template::Scripts::DI::SceneConfigs {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<Configs::SObjects::GeneralConfigs> GeneralConfigs;
  engine::Ref<Configs::SObjects::HelicopterConfigs> HelicopterConfigs;
  engine::Ref<Configs::SObjects::RopeInstData> RopeInstData;
};

}  // namespace Project::Scripts::System

namespace Project::Scripts::System {

// The scene's SystemConfigs as the container injected it into the reader (nullptr when none or
// gone).
SystemConfigs* ConfigsOf(const Template::Scripts::DI::InjectedMono& reader);

// The scene's configuration assets as a reader sees them at the moment of use. Without a
// SystemConfigs (or with an asset reference left empty) the reader gets the reference defaults and
// one warning naming the reading object, so a level with a broken container still plays.
const Configs::SObjects::GeneralConfigs& GeneralOf(const Template::Scripts::DI::InjectedMono& reader);
const Configs::SObjects::HelicopterConfigs& HelicopterOf(const Template::Scripts::DI::InjectedMono& reader);

}  // namespace Project::Scripts::System
