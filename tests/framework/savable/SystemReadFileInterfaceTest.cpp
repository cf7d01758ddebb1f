// The file system side: missing files, whole-file replacement, errors that must not read as "no
// file", and a writer killed mid-write leaving a whole file behind.
#include "SavableTestSupport.h"
#include "framework/savable/FileInterface.h"
#include "framework/savable/SavableAPI.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <thread>

using namespace savable_test;
namespace fs = std::filesystem;

namespace {

struct SystemFileTest : ::testing::Test {
  fs::path dir;
  SystemReadFileInterface files;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "heli-savable-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST_F(SystemFileTest, NothingAtThePathReadsAsNoBytes) {
  EXPECT_TRUE(files.ReadBytes((dir / "missing.bin").string()).empty());
  EXPECT_TRUE(files.ReadBytes((dir / "no" / "such" / "dir.bin").string()).empty());
  std::ofstream(dir / "plain") << "x";
  EXPECT_TRUE(files.ReadBytes((dir / "plain" / "below-a-file.bin").string()).empty());
}

TEST_F(SystemFileTest, WriteCreatesAndReplacesTheWholeFile) {
  const std::string path = (dir / "save.bin").string();
  Bytes big(5000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  files.WriteBytes(path, big);
  EXPECT_EQ(files.ReadBytes(path), big);
  files.WriteBytes(path, Hex({1, 2, 3}));
  EXPECT_EQ(files.ReadBytes(path), Hex({1, 2, 3}));
  files.WriteBytes(path, {});
  EXPECT_TRUE(files.ReadBytes(path).empty());
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});  // no temporary file left
}

TEST_F(SystemFileTest, KeepsThePermissionsOfTheReplacedFile) {
  const std::string path = (dir / "save.bin").string();
  files.WriteBytes(path, Hex({1}));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  files.WriteBytes(path, Hex({2}));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SystemFileTest, FailuresThrowInsteadOfLookingLikeNoFile) {
  EXPECT_THROW(files.ReadBytes(dir.string()), std::system_error);  // a directory is not "missing"
  EXPECT_THROW(files.WriteBytes((dir / "no-dir" / "save.bin").string(), Hex({1})), std::system_error);
  const std::string path = (dir / "save.bin").string();
  fs::create_directory(path);  // rename cannot replace a directory
  EXPECT_THROW(files.WriteBytes(path, Hex({1})), std::system_error);
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});  // the temporary file was removed

  // A store over a save file that exists but cannot be read does not open as empty (its next
  // write would replace the data).
  EXPECT_THROW({ SavableAPI store(SavableContext{path}, std::make_shared<SystemReadFileInterface>()); },
               std::system_error);
}

// What is not a regular file is neither read (a FIFO would wait for a writer, a device never ends)
// nor written over; a folder that cannot take a new file leaves the old one. Both throw.
TEST_F(SystemFileTest, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(files.ReadBytes(path), std::system_error);
    EXPECT_THROW(files.WriteBytes(path, Hex({1})), std::system_error);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  fs::create_directory(dir / "ro");
  const std::string old = (dir / "ro" / "save.bin").string();
  files.WriteBytes(old, Hex({7}));
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() == 0) {
    std::cout << "[  SKIPPED ] running as root, a read-only folder is still writable\n";
  } else {
    EXPECT_THROW(files.WriteBytes(old, Hex({8})), std::system_error);
    EXPECT_EQ(files.ReadBytes(old), Hex({7}));
  }
  fs::permissions(dir / "ro", fs::perms::owner_all);
}

TEST_F(SystemFileTest, AWriterKilledMidWriteLeavesOneWholeVersion) {
  const std::string path = (dir / "save.bin").string();
  constexpr std::size_t kSize = 4 << 20;
  files.WriteBytes(path, Bytes(kSize, 'A'));
  for (int round = 0; round < 4; ++round) {
    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(written[0]);
      SystemReadFileInterface writer;
      const Bytes a(kSize, 'A'), b(kSize, 'B');
      for (int i = 0;; ++i) {
        writer.WriteBytes(path, (i % 2) ? a : b);
        if (::write(written[1], "w", 1) != 1) ::_exit(3);  // one byte per whole version written
      }
    }
    ::close(written[1]);
    // The kill comes only after the child has replaced the file at least once, and then while it
    // is writing its next versions.
    pollfd ready{written[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "round " << round << ": the writer wrote nothing within a minute";
    char byte = 0;
    ASSERT_EQ(::read(written[0], &byte, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 10 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(written[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    const Bytes now = files.ReadBytes(path);
    ASSERT_EQ(now.size(), kSize) << "round " << round;
    EXPECT_TRUE(std::all_of(now.begin(), now.end(), [&](std::uint8_t c) { return c == now[0]; }));
    EXPECT_TRUE(now[0] == 'A' || now[0] == 'B');
  }
}

TEST_F(SystemFileTest, OpeningTheStoreRemovesTemporaryFilesOfEndedWritersOnly) {
  const std::string path = (dir / "save.bin").string();
  files.WriteBytes(path, Bytes(300, 0));
  // A writer that has ended: a child that exits at once (reaped, so its pid is free).
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const auto temp = [&](long long pid, const char* rest) { return path + ".tmp-" + std::to_string(pid) + "-" + rest; };
  const std::vector<std::string> stale = {temp(ended, "0"), temp(ended, "17")};
  const std::vector<std::string> live = {temp(::getpid(), "3"), temp(::getppid(), "1")};
  const std::vector<std::string> others = {(dir / "other.bin.tmp-1-0").string(), path + ".tmp-x-0", path + ".tmp-"};
  for (const auto& list : {stale, live, others})
    for (const std::string& f : list) std::ofstream(f) << "half";
  fs::create_directory(temp(ended, "dir"));  // not a file: left alone

  SavableAPI store(SavableContext{path}, std::make_shared<SystemReadFileInterface>(), std::chrono::hours(1));
  for (const std::string& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& list : {live, others})
    for (const std::string& f : list) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::is_directory(temp(ended, "dir")));
}
