// The savable store's two costs:
//  1. Main-thread SaveInt latency with 1,000 int entries while the autosave loop rewrites the file
//     (1 ms interval, real file), p50 and p99 from per-call timing; peer: the same calls with the
//     loop stopped. The main thread shares only a short memory-only lock with the worker, so the
//     two should be close -- it must never wait for the disk.
//  2. One whole-file write (serialize, temporary file, write, fsync, rename, directory fsync)
//     against writing the same bytes with one write() call (the limit), and with write() + fsync
//     (the limit of a durable write).
// Files go to $HELI_BENCH_DIR, else the system's temporary directory.
#include "BenchRatio.h"
#include "framework/savable/SavableAPI.h"
#include "framework/savable/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Template::Scripts::Savable;
namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 1000;

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
  std::uint64_t writes = 0;
};
std::map<std::string, Percentiles> g_percentiles;

fs::path BenchDir() {
  const char* env = std::getenv("HELI_BENCH_DIR");
  fs::path dir = env && *env ? fs::path(env) : fs::temp_directory_path();
  dir /= "heli-savable-bench-" + std::to_string(::getpid());
  fs::create_directories(dir);
  return dir;
}

const fs::path& Dir() {
  static const fs::path dir = BenchDir();
  return dir;
}

void FillInts(SavableAPI& store) {
  for (int i = 0; i < kEntries; ++i) store.SaveInt(static_cast<std::uint16_t>(i), i);
}

// 1,000 entries of every type (16-byte strings): about 62 KB of sections.
void FillEveryType(SavableAPI& store) {
  for (int i = 0; i < kEntries; ++i) {
    const auto id = static_cast<std::uint16_t>(i);
    store.SaveInt(id, i);
    store.SaveUInt(id, static_cast<std::uint32_t>(i));
    store.SaveLong(id, i * 1000000007LL);
    store.SaveULong(id, static_cast<std::uint64_t>(i) << 40);
    store.SaveFloat(id, static_cast<float>(i) * 0.5f);
    store.SaveDouble(id, i * 0.25);
    store.SaveString(id, "value-" + std::to_string(100000000 + i));
  }
}

void SaveIntLatency(benchmark::State& state, bool autosave) {
  const std::string path = (Dir() / (autosave ? "latency-autosave.bin" : "latency-idle.bin")).string();
  SavableAPI store(SavableContext{path}, std::make_shared<SystemReadFileInterface>(), std::chrono::milliseconds(1));
  FillInts(store);
  if (!autosave) store.Dispose();
  const std::uint64_t writesBefore = store.Thread().SuccessfulWrites();
  std::vector<double> samples;
  samples.reserve(1 << 20);
  std::int32_t value = 0;
  for (auto _ : state) {
    const auto id = static_cast<std::uint16_t>(value % kEntries);
    const auto t0 = std::chrono::steady_clock::now();
    store.SaveInt(id, ++value);
    const auto t1 = std::chrono::steady_clock::now();
    if (samples.size() < samples.capacity()) samples.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
  }
  store.Dispose();
  std::sort(samples.begin(), samples.end());
  Percentiles p;
  if (!samples.empty()) {
    p.p50 = samples[samples.size() / 2];
    p.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    p.max = samples.back();
  }
  p.writes = store.Thread().SuccessfulWrites() - writesBefore;
  state.counters["p50_ns"] = p.p50;
  state.counters["p99_ns"] = p.p99;
  state.counters["file_writes"] = static_cast<double>(p.writes);
  g_percentiles[autosave ? "autosave" : "idle"] = p;
}

void BM_SaveIntWhileAutosaving(benchmark::State& state) { SaveIntLatency(state, true); }
void BM_SaveIntLoopStopped(benchmark::State& state) { SaveIntLatency(state, false); }
BENCHMARK(BM_SaveIntWhileAutosaving)->MinTime(1.0);
BENCHMARK(BM_SaveIntLoopStopped)->MinTime(1.0);

// Arg 0: 1,000 ints; arg 1: 1,000 entries of every type.
std::unique_ptr<SavableAPI> BenchStore(int which, const std::string& path) {
  auto store = std::make_unique<SavableAPI>(SavableContext{path}, std::make_shared<SystemReadFileInterface>(),
                                            std::chrono::hours(24));
  if (which == 0) FillInts(*store);
  else FillEveryType(*store);
  return store;
}

void BM_WholeFileWrite(benchmark::State& state) {
  const std::string path = (Dir() / "whole.bin").string();
  auto store = BenchStore(static_cast<int>(state.range(0)), path);
  for (auto _ : state) store->Thread().WriteFile();
  state.counters["file_bytes"] = static_cast<double>(WriteSaveFile(store->DataSource()).size());
}

void BM_SerializeOnly(benchmark::State& state) {
  auto store = BenchStore(static_cast<int>(state.range(0)), (Dir() / "serialize.bin").string());
  for (auto _ : state) benchmark::DoNotOptimize(WriteSaveFile(store->DataSource()));
}

void OneWrite(benchmark::State& state, bool sync) {
  auto store = BenchStore(static_cast<int>(state.range(0)), (Dir() / "limit-source.bin").string());
  const std::vector<std::uint8_t> bytes = WriteSaveFile(store->DataSource());
  const std::string path = (Dir() / (sync ? "limit-sync.bin" : "limit.bin")).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    state.SkipWithError("cannot open the limit file");
    return;
  }
  for (auto _ : state) {
    if (::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write failed");
      break;
    }
    if (sync) ::fsync(fd);
  }
  ::close(fd);
}

void BM_OneWriteCall(benchmark::State& state) { OneWrite(state, false); }
void BM_OneWriteCallAndFsync(benchmark::State& state) { OneWrite(state, true); }

BENCHMARK(BM_WholeFileWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneWriteCall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneWriteCallAndFsync)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::printf("save files in %s\n", Dir().c_str());
  std::vector<bench::Ratio> ratios = {
      {"SaveInt mean, loop writing vs stopped", "BM_SaveIntWhileAutosaving/min_time:1.000",
       "BM_SaveIntLoopStopped/min_time:1.000"},
  };
  for (const char* arg : {"0", "1"}) {
    const std::string a = arg;
    ratios.push_back({"whole-file write vs one write() [" + a + "]", "BM_WholeFileWrite/" + a, "BM_OneWriteCall/" + a});
    ratios.push_back({"whole-file write vs write()+fsync [" + a + "]", "BM_WholeFileWrite/" + a,
                      "BM_OneWriteCallAndFsync/" + a});
    ratios.push_back({"serialize share of the whole-file write [" + a + "]", "BM_SerializeOnly/" + a,
                      "BM_WholeFileWrite/" + a});
  }
  const int rc = bench::RunWithRatios(argc, argv, ratios);
  const auto a = g_percentiles.find("autosave"), i = g_percentiles.find("idle");
  if (a != g_percentiles.end() && i != g_percentiles.end()) {
    std::printf("SaveInt with %d ints, autosave writing: p50 %.0f ns, p99 %.0f ns, max %.0f ns (%llu file writes meanwhile)\n",
                kEntries, a->second.p50, a->second.p99, a->second.max, static_cast<unsigned long long>(a->second.writes));
    std::printf("SaveInt with %d ints, loop stopped:     p50 %.0f ns, p99 %.0f ns, max %.0f ns\n", kEntries,
                i->second.p50, i->second.p99, i->second.max);
    if (i->second.p50 > 0 && i->second.p99 > 0)
      std::printf("ratio SaveInt p50 writing/stopped = %.2f, p99 writing/stopped = %.2f\n", a->second.p50 / i->second.p50,
                  a->second.p99 / i->second.p99);
  }
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  return rc;
}
