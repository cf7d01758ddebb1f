#include "engine/platform/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/platform/PlayerPrefs.h"
#include "tests/engine/platform/PrefsTestSupport.h"

namespace engine::platform::testing {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class DataDirTest : public TempDirTest {
 protected:
  void TearDown() override {
    SetDataDir(dir / "parked");  // never leave the tests pointing at the real home
    TempDirTest::TearDown();
  }
};

TEST_F(DataDirTest, DefaultIsTheSdlPerUserPathAndIsCreated) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    fs::path expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", (dir / "xdg").string(), dir / "xdg" / "heli-rescue"},
      {"XDG_DATA_HOME empty", std::string(), dir / "home" / ".local" / "share" / "heli-rescue"},
      {"XDG_DATA_HOME unset", std::nullopt, dir / "home" / ".local" / "share" / "heli-rescue"},
  };
  EnvVar home("HOME", (dir / "home").string());
  SetDataDir({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DataDir(), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
  SetDataDir(dir / "given");
  EXPECT_EQ(DataDir(), dir / "given");
  EXPECT_TRUE(fs::is_directory(dir / "given"));
}

TEST_F(DataDirTest, PreferencesFollowAChangeOfDataDir) {
  SetDataDir(dir / "a");
  PlayerPrefs::SetInt("where", 1);
  EXPECT_TRUE(fs::exists(dir / "a" / "prefs.json"));

  SetDataDir(dir / "b");
  EXPECT_FALSE(PlayerPrefs::HasKey("where"));
  PlayerPrefs::SetInt("where", 2);

  SetDataDir(dir / "a");
  EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);

  // A store opened explicitly stays where it is.
  PlayerPrefs::Open(dir / "b" / "prefs.json");
  SetDataDir(dir / "c");
  EXPECT_EQ(PlayerPrefs::GetInt("where"), 2);
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::HasKey("where"));
  EXPECT_TRUE(fs::is_empty(dir / "c")) << "reading writes nothing";
}

}  // namespace
}  // namespace engine::platform::testing
