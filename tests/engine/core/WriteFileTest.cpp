// The shared file writer: a target is replaced only by a whole file, what is not a regular file is
// refused without being opened (a FIFO would block), and a failed write leaves no temporary file.
#include "engine/core/WriteFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct WriteFileTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "heli-write-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir / "ro", fs::perms::owner_all, ec);
    fs::remove_all(dir);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Entries of `dir` other than the given ones: what a failed write could have left behind.
  int Others(std::initializer_list<std::string> known) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) ++n;
    }
    return n;
  }
};

TEST_F(WriteFileTest, ANewFileAndAReplacedOneAreWholeAndKeepTheOldMode) {
  std::string why;
  ASSERT_TRUE(WriteFileAtomically(dir / "a.txt", "first", why)) << why;
  EXPECT_EQ(Read(dir / "a.txt"), "first");
  fs::permissions(dir / "a.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileAtomically(dir / "a.txt", "second, longer", why)) << why;
  EXPECT_EQ(Read(dir / "a.txt"), "second, longer");
  EXPECT_EQ(fs::status(dir / "a.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Others({"a.txt"}), 0);

  // Pieces, and a header finished at the end.
  AtomicFile file;
  ASSERT_TRUE(file.Open(dir / "b.bin", why)) << why;
  file.Write("....body");
  file.WriteAt(0, "HEAD", 4);
  EXPECT_FALSE(fs::exists(dir / "b.bin")) << "nothing reaches the target before Commit";
  ASSERT_TRUE(file.Commit(why)) << why;
  EXPECT_EQ(Read(dir / "b.bin"), "HEADbody");
}

// A FIFO, a folder and a device are left as they were (the FIFO without blocking); a missing folder
// and a read-only one give a reason; none leaves a temporary file, and an old file stays.
TEST_F(WriteFileTest, TargetsThatCannotBeWrittenAreRefusedAndLeftAsTheyWere) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_directory(dir / "ro");
  std::ofstream(dir / "ro" / "old.txt") << "old";
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;

  struct Case {
    fs::path target;
    const char* reason;
  };
  const Case cases[] = {
      {dir / "fifo", "exists and is not a regular file"},
      {dir / "folder", "exists and is not a regular file (a folder)"},
      {"/dev/null", "exists and is not a regular file"},
      {dir / "missing" / "a.txt", "does not exist"},
      {dir / "ro" / "new.txt", "cannot create a file in"},
      {dir / "ro" / "old.txt", "cannot create a file in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    if (root && c.target.parent_path() == dir / "ro") {
      std::cout << "[  SKIPPED ] " << c.target << ": running as root, a read-only folder is still writable\n";
      continue;
    }
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(c.target, "new", why));
    EXPECT_NE(why.find(c.target.string()), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  if (!root) {
    EXPECT_EQ(Read(dir / "ro" / "old.txt"), "old");
    EXPECT_FALSE(fs::exists(dir / "ro" / "new.txt"));
  }
  EXPECT_EQ(Others({"fifo", "folder", "ro"}), 0);
}

// A writer dropped before Commit, and one whose target turned into a folder meanwhile, both leave
// what is there and no temporary file.
TEST_F(WriteFileTest, AFailedOrAbandonedWriteLeavesTheOldFile) {
  std::ofstream(dir / "keep.txt") << "old";
  std::string why;
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(dir / "keep.txt", why)) << why;
    file.Write("new but never committed");
  }
  EXPECT_EQ(Read(dir / "keep.txt"), "old");
  EXPECT_EQ(Others({"keep.txt"}), 0);

  AtomicFile file;
  ASSERT_TRUE(file.Open(dir / "keep.txt", why)) << why;
  // The target turned into something else while it was written: the rename does not replace it.
  fs::remove(dir / "keep.txt");
  fs::create_directory(dir / "keep.txt");
  file.Write("new");
  EXPECT_FALSE(file.Commit(why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(dir / "keep.txt"));
  EXPECT_EQ(Others({"keep.txt"}), 0);
}

}  // namespace
