#pragma once
// A part of a doc that a test makes: the text between a begin and an end line of the file. The test
// compares it with what it made; with HELI_UPDATE_DOCS set it writes what it made there instead
// (scripts/update-docs.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace doctest {

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Checks (or rewrites) the block of `doc` (relative to the source tree) between the lines `begin`
// and `end`; `rerun` names the gtest filter that rewrites it.
inline void ExpectGeneratedBlock(const std::string& doc, const std::string& begin, const std::string& end,
                                 const std::string& made, const std::string& rerun) {
  const std::filesystem::path path = std::filesystem::path(HELI_SOURCE_DIR) / doc;
  std::string text = ReadText(path);
  const auto b = text.find(begin + "\n");
  const auto e = text.find(end);
  ASSERT_TRUE(b != std::string::npos && e != std::string::npos && b < e)
      << doc << " needs the lines\n" << begin << "\n" << end << "\naround the part this test makes";
  const auto from = b + begin.size() + 1;
  if (text.compare(from, e - from, made) == 0) return;
  if (const char* update = std::getenv("HELI_UPDATE_DOCS"); update && *update) {
    text.replace(from, e - from, made);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    std::printf("%s: rewritten between \"%s\" and \"%s\"\n", doc.c_str(), begin.c_str(), end.c_str());
    return;
  }
  ADD_FAILURE() << doc << " differs from the code; between its lines\n" << begin << "\n" << end << "\nit should read:\n"
                << made << "\n(HELI_UPDATE_DOCS=1 test_game --gtest_filter='" << rerun
                << "' or scripts/update-docs.sh rewrites it; then read the text around it again)";
}

}  // namespace doctest
