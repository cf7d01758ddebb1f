// A level brought to its climb for the benchmarks, through the game's own API: the start tap, each
// head dragged as the input routine drags it (a screen point each frame) onto the connector the bot
// would choose, and the fly button pressed. `frame` runs one frame of the world.
#pragma once

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/StartMenu.h"
#include "game/bot/LevelParts.h"
#include "game/bot/Placement.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHead.h"
#include "game/stretcher/Stretcher.h"
#include "game/ui/OnClickFlyButton.h"

#include <cmath>
#include <vector>

namespace bench {

template <typename RunFrame>
void DragAndDrop(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& connector, RunFrame&& frame) {
  head.StartMove();
  for (int i = 0; i < 240; ++i) {
    const engine::Vector3 p = head.transform().position(), c = connector.transform().position();
    if (std::hypot(p.x - c.x, p.z - c.z) < 0.05f) break;
    const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(engine::Vector3(c.x, p.y, c.z));
    head.MoveToward({s.x, s.y});
    frame();
  }
  frame();
  frame();
  head.EndMove();
}

// Starts the loaded level, waits for the camera's connect view, attaches the bot's placement and
// holds the fly button for a second; false when the level lacks a part the bot needs.
template <typename RunFrame>
bool PlayToClimb(engine::World& world, RunFrame&& frame) {
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) frame();
  };
  auto parts = Project::Scripts::Bot::GatherLevelParts(world);
  if (!parts.Missing().empty() || !parts.startMenu || !parts.stretcher) return false;
  parts.startMenu->OnClick();
  frames(130);  // the camera's move to its connect view
  std::vector<engine::Vector3> heads, connectors;
  for (auto& h : parts.heads) heads.push_back(h->transform().position());
  for (auto& c : parts.connectors) connectors.push_back(c->transform().position());
  for (const auto& pick : Project::Scripts::Bot::WinPlacement(heads, connectors, parts.stretcher->transform().position()))
    DragAndDrop(*parts.heads[pick.head], *parts.connectors[pick.connector], frame);
  frames(90);
  Template::Scripts::DI::MonoDI::Instance()->signalBus()->Fire(Project::Scripts::OnClickFlyButton{.Clicked = true});
  frames(60);
  return true;
}

}  // namespace bench
