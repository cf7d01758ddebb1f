// heli-save end to end: the built binary run on a real file (set, dump, delete, dump), and its
// answers to bad arguments.
#include "SavableTestSupport.h"
#include "framework/savable/FileInterface.h"
#include "framework/savable/SaveFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef HELI_SAVE_EXE
#error "HELI_SAVE_EXE must name the heli-save binary"
#endif

using namespace savable_test;
namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Result {
  int exitCode = -1;
  std::string out, err;
};

struct HeliSaveTool : ::testing::Test {
  fs::path dir;
  std::string file;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "heli-save-tool-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = (dir / "save.bin").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  Result Run(const std::vector<std::string>& args) const {
    std::string command = Quote(HELI_SAVE_EXE);
    for (const auto& a : args) command += " " + Quote(a);
    const std::string errPath = (dir / "stderr.txt").string();
    command += " 2>" + Quote(errPath);
    Result r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errFile(errPath);
    std::stringstream ss;
    ss << errFile.rdbuf();
    r.err = ss.str();
    return r;
  }

  void Ok(const std::vector<std::string>& args) const {
    const Result r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  nlohmann::json Dump() const {
    const Result r = Run({"dump", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out);
  }
};

}  // namespace

TEST_F(HeliSaveTool, SetDumpDeleteDump) {
  const Result none = Run({"dump", file});  // no file yet
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "heli-save: " + file + ": no such file\n");

  Ok({"set", file, "int", "7", "-1"});
  Ok({"set", file, "string", "2", "abc"});
  // The file is the format's own example, byte for byte.
  Bytes expected = Hex({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x01, 0x00, 0x03, 0x61, 0x62, 0x63, 0x02, 0x00});
  expected.resize(256, 0);
  EXPECT_EQ(SystemReadFileInterface().ReadBytes(file), expected);

  Ok({"set", file, "float", "1", "0.1"});
  Ok({"set", file, "float", "3", "nan"});
  Ok({"set", file, "double", "1", "0.1"});
  Ok({"set", file, "ulong", "65535", "18446744073709551615"});
  Ok({"set", file, "long", "0", "-9223372036854775808"});
  Ok({"set", file, "uint", "4", "4294967295"});
  Ok({"set", file, "string", "2", "h\xC3\xA9 \"quoted\""});  // replaces the value in place
  Ok({"set", file, "int", "8", "2147483647"});

  const nlohmann::json all = Dump();
  const nlohmann::json want = nlohmann::json::parse(R"([
    {"type": "int", "id": 7, "value": -1},
    {"type": "int", "id": 8, "value": 2147483647},
    {"type": "uint", "id": 4, "value": 4294967295},
    {"type": "long", "id": 0, "value": -9223372036854775808},
    {"type": "ulong", "id": 65535, "value": 18446744073709551615},
    {"type": "float", "id": 1, "value": 0.1},
    {"type": "float", "id": 3, "value": "nan"},
    {"type": "double", "id": 1, "value": 0.1},
    {"type": "string", "id": 2, "value": "h\u00e9 \"quoted\""}
  ])");
  EXPECT_EQ(all, want) << all.dump(2);
  // Floats parse back to the same bits.
  EXPECT_EQ(static_cast<float>(all[5]["value"].get<double>()), 0.1f);
  EXPECT_EQ(all[7]["value"].get<double>(), 0.1);

  Ok({"delete", file, "int", "7"});
  Ok({"delete", file, "string", "99"});  // absent: still a clean run
  nlohmann::json after = want;
  after.erase(0);
  EXPECT_EQ(Dump(), after);

  for (const auto& entry : after) Ok({"delete", file, entry["type"].get<std::string>(), std::to_string(entry["id"].get<int>())});
  EXPECT_EQ(Run({"dump", file}).out, "[]\n");
  EXPECT_EQ(SystemReadFileInterface().ReadBytes(file), Bytes(256, 0));
}

TEST_F(HeliSaveTool, BadArgumentsPrintUsageAndExit2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"list", file},
      {"dump"},
      {"dump", file, "extra"},
      {"set", file, "int", "1"},
      {"set", file, "short", "1", "2"},
      {"set", file, "int", "65536", "2"},
      {"set", file, "int", "-1", "2"},
      {"set", file, "int", "1", "2147483648"},
      {"set", file, "uint", "1", "-1"},
      {"set", file, "int", "1", "12abc"},
      {"set", file, "float", "1", "1e39"},
      {"set", file, "double", "1", " 1"},
      {"delete", file, "int"},
      {"delete", file, "int", "x"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(file));  // nothing was written

  // The messages, word for word where their grammar varies.
  EXPECT_NE(Run({"dump"}).err.find("heli-save: 'dump' takes 1 argument, got 0\n"), std::string::npos);
  EXPECT_NE(Run({"delete", file}).err.find("heli-save: 'delete' takes 3 arguments, got 1\n"), std::string::npos);
  EXPECT_NE(Run({"set", file, "int", "1", "x"}).err.find("heli-save: not an int value: 'x'\n"), std::string::npos);
  EXPECT_NE(Run({"set", file, "uint", "1", "x"}).err.find("heli-save: not a uint value: 'x'\n"), std::string::npos);
  EXPECT_NE(Run({"set", file, "long", "1", "x"}).err.find("heli-save: not a long value: 'x'\n"), std::string::npos);
}

TEST_F(HeliSaveTool, VersionIsPrinted) {
  const Result r = Run({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("heli-save ", 0), 0u) << r.out;
}

// A damaged file dumps as the store would read it, but says so on stderr and exits 1; a whole file
// does not.
TEST_F(HeliSaveTool, ADamagedFileDumpsButExits1) {
  {
    std::ofstream out(file, std::ios::binary);
    out << "garbage!";  // eight bytes: an int count of 0x6167 ('g', 'a') runs past the data
  }
  const Result r = Run({"dump", file});
  EXPECT_EQ(r.exitCode, 1);
  const auto entries = nlohmann::json::parse(r.out);
  // The int count read from the garbage (0x6167) is cut to the one int its six remaining bytes hold.
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_NE(r.err.find("heli-save: " + file + " is damaged: its data ran out before "), std::string::npos) << r.err;

  // Cut one byte short of the int's id: the id and the six later counts are missing.
  DataSource d;
  Add<std::int32_t>(d, 7, 70);
  Bytes whole = WriteSaveFile(d);
  const Bytes cut(whole.begin(), whole.begin() + 2 + 4 + 1);
  SystemReadFileInterface().WriteBytes(file, cut);
  const Result one = Run({"dump", file});
  EXPECT_EQ(one.exitCode, 1);
  EXPECT_NE(one.err.find(" is damaged: its data ran out before 7 values (read as 0 or empty)"), std::string::npos) << one.err;

  SystemReadFileInterface().WriteBytes(file, whole);
  const Result good = Run({"dump", file});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(good.err, "");
}

// What is not a save file at all is refused at once instead of read without end: a device, a FIFO
// (no writer: opening it must not wait), a folder; a missing file exits 1 with nothing on stdout.
TEST_F(HeliSaveTool, ADumpOfWhatIsNotASaveFileExits1AtOnce) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo, dir.string(), (dir / "missing.bin").string()}) {
    SCOPED_TRACE(path);
    const Result r = Run({"dump", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("heli-save: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  }
  // A store never writes over what is not a regular file either: the FIFO stays one.
  EXPECT_EQ(Run({"set", fifo, "int", "1", "1"}).exitCode, 1);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(HeliSaveTool, AFileThatCannotBeWrittenIsAnError) {
  const Result r = Run({"set", (dir / "no-such-dir" / "save.bin").string(), "int", "1", "1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot"), std::string::npos) << r.err;
}
