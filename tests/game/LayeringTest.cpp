// Keeps the layer table of docs/architecture.md true: every `#include "folder/…"` of the sources
// names the including folder itself or a folder the table lets it use, directly or through the
// folders those use. A folder of the sources that the table does not list fails the test too, so a
// new folder gets its row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = HELI_SOURCE_DIR;

// folder → the folders its row lists.
std::map<std::string, std::set<std::string>> ReadTable(std::string& error) {
  std::ifstream in(kSource / "docs/architecture.md");
  std::map<std::string, std::set<std::string>> rows;
  bool inside = false;
  static const std::regex cell(R"(`([^`]+)`)");
  for (std::string line; std::getline(in, line);) {
    if (line.find("<!-- layers:") != std::string::npos) inside = true;
    if (line.find("<!-- end of layers -->") != std::string::npos) break;
    if (!inside || line.rfind("| `", 0) != 0) continue;
    // | `folder` | `target` | `use`, `use` |
    std::vector<std::string> cols;
    std::stringstream s(line.substr(1));
    for (std::string c; std::getline(s, c, '|');) cols.push_back(c);
    if (cols.size() < 3) continue;
    std::smatch m;
    if (!std::regex_search(cols[0], m, cell)) continue;
    std::set<std::string>& uses = rows[m[1]];
    for (std::sregex_iterator it(cols[2].begin(), cols[2].end(), cell), end; it != end; ++it) uses.insert((*it)[1]);
  }
  if (rows.empty()) error = "docs/architecture.md has no layer table between <!-- layers: … --> and <!-- end of layers -->";
  return rows;
}

std::set<std::string> Closure(const std::map<std::string, std::set<std::string>>& rows, const std::string& folder) {
  std::set<std::string> out{folder};
  std::vector<std::string> todo{folder};
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    auto it = rows.find(f);
    if (it == rows.end()) continue;
    for (const std::string& u : it->second)
      if (out.insert(u).second) todo.push_back(u);
  }
  return out;
}

// The folder of the table a source path belongs to ("engine/ui/Text.cpp" → "engine/ui",
// "game/rope/RopeHead.h" → "game"), or "" when the table has none.
std::string FolderOf(const std::string& path, const std::map<std::string, std::set<std::string>>& rows) {
  std::string best;
  for (const auto& [folder, uses] : rows)
    if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

TEST(Layering, EveryIncludeStaysWithinWhatTheLayerTableAllows) {
  std::string error;
  const auto rows = ReadTable(error);
  ASSERT_TRUE(error.empty()) << error;
  for (const auto& [folder, uses] : rows) {
    EXPECT_TRUE(fs::is_directory(kSource / folder)) << "the layer table lists " << folder << ", which is not a folder";
    for (const std::string& u : uses) EXPECT_TRUE(rows.count(u)) << folder << " uses " << u << ", which has no row";
  }

  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  int checked = 0;
  for (const char* top : {"engine", "utils", "framework", "game", "apps", "web"}) {
    for (const auto& e : fs::recursive_directory_iterator(kSource / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string rel = fs::relative(e.path(), kSource).generic_string();
      if (rel.rfind("web/test/", 0) == 0) continue;
      const std::string folder = FolderOf(rel, rows);
      if (folder.empty()) {
        ADD_FAILURE() << rel << ": its folder has no row in the layer table of docs/architecture.md";
        continue;
      }
      const std::set<std::string> allowed = Closure(rows, folder);
      std::ifstream in(e.path());
      int n = 0;
      for (std::string line; std::getline(in, line);) {
        ++n;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string target = m[1];
        if (target.find('/') == std::string::npos) continue;  // beside the file (web/LibcxxCompat.h and the like)
        const std::string to = FolderOf(target, rows);
        if (to.empty()) continue;  // not a source folder (tests/, bench/)
        ++checked;
        EXPECT_TRUE(allowed.count(to)) << rel << ":" << n << ": " << folder << " includes " << target
                                       << ", but the layer table does not let " << folder << " use " << to;
      }
    }
  }
  EXPECT_GT(checked, 500) << "too few includes were checked for the scan to be right";
}

}  // namespace
