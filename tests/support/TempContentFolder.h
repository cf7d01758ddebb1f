#pragma once
// A content folder of one test's own: made under the temporary directory, made the content root,
// and removed again (with the previous root and empty caches restored) when the test ends.
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace engine::testing {

class TempContentFolder {
 public:
  explicit TempContentFolder(std::string_view label) {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            (std::string(label) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root_ / "scenes");
    previous_ = content::ContentRoot();
    content::SetContentRoot(root_);
    content::ResetContentCaches();
  }
  ~TempContentFolder() {
    content::SetContentRoot(previous_);
    content::ResetContentCaches();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempContentFolder(const TempContentFolder&) = delete;
  TempContentFolder& operator=(const TempContentFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  void Write(const std::string& path, const std::string& text) const {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }

 private:
  std::filesystem::path root_, previous_;
};

// The object at an absolute path of the world's active scene; throws when there is none.
inline GameObject& FindObject(World& world, const char* path) {
  GameObject* go = world.activeScene().FindByPath(path);
  if (!go) throw std::runtime_error(std::string("no object ") + path);
  return *go;
}

}  // namespace engine::testing
