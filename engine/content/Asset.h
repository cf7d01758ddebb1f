#pragma once
// Assets: objects loaded from content files rather than placed in a scene — configuration objects,
// materials, physics materials, prefabs. Each is loaded once per process by content path and shared
// by every scene that names it; its lifetime is the process.
//
// An asset class derives from engine::Asset, declares a field table like a component does
// (static const engine::content::FieldTable& Fields()) and is registered with
// ComponentRegistry::RegisterAsset<T>("Qualified::Name"). Its file:
//   { "type": "Project::Scripts::Configs::SObjects::GeneralConfigs", "fields": { "RopeHeadSpeed": 50 } }
#include "engine/core/Object.h"

#include <string>

namespace engine {

class Asset : public Object {
 public:
  // Content path of the file it was loaded from ("configs/GeneralConfigs.json"); empty for an
  // asset made in code.
  const std::string& path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

  // Called once after the file's fields have been applied.
  virtual void OnLoaded() {}

 private:
  std::string path_;
};

// An object template used as an asset ({ "asset": "templates/Ball.json" }), for Instantiate.
class Prefab final : public Asset {
 public:
  Prefab() = default;
  explicit Prefab(std::string templatePath) { SetPath(std::move(templatePath)); }
};

}  // namespace engine
