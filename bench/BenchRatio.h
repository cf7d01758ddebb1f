#pragma once
// Runs the registered benchmarks and prints, after them, the ratio of named pairs measured in the
// same run: "ratio <name>: <a> / <b> = <x>", from the median of each case's repetitions (per-iteration
// real time, or time per item for a ratio that asks for it). Without --benchmark_repetitions on the
// command line every case runs kDefaultRepetitions times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr int kDefaultRepetitions = 5;

// The median of a list of measurements (the mean of the middle two for an even count).
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Per case: every repetition's real time per iteration and time per item (ns; 0 without items).
  std::map<std::string, std::vector<double>> ns, nsPerItem;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
      const std::string name = r.run_name.str();
      ns[name].push_back(r.GetAdjustedRealTime() * Nanoseconds(r.time_unit));
      auto items = r.counters.find("items_per_second");
      if (items != r.counters.end() && items->second.value > 0) nsPerItem[name].push_back(1e9 / items->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of a case's repetitions, or 0 when it did not run.
  double MedianOf(const std::string& name, bool perItem) const {
    const auto& table = perItem ? nsPerItem : ns;
    auto it = table.find(name);
    return it == table.end() ? 0 : Median(it->second);
  }

 private:
  static double Nanoseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
};

// Keeps the median aggregate of each case run with ReportAggregatesOnly: its real time (in the
// case's own unit) and its counters, by "<function>" or, for a case with arguments, "<function>/<args>".
class MedianAggregateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        const std::string key = r.run_name.args.empty() ? r.run_name.function_name
                                                        : r.run_name.function_name + "/" + r.run_name.args;
        time_[key] = r.GetAdjustedRealTime();
        for (const auto& [counter, value] : r.counters) counters_[key][counter] = value.value;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // The case's median time, or 0 when it did not run.
  double TimeOf(const std::string& name) const {
    auto it = time_.find(name);
    return it == time_.end() ? 0 : it->second;
  }
  // A counter of the case's median, or 0 when there is none.
  double CounterOf(const std::string& name, const std::string& counter) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return 0;
    auto c = it->second.find(counter);
    return c == it->second.end() ? 0 : c->second;
  }

 private:
  std::map<std::string, double> time_;
  std::map<std::string, std::map<std::string, double>> counters_;
};

// Initializes the library with the repetitions of all cases run in random interleaved order, so that
// a slow stretch of a shared machine falls on every case alike.
inline void InitializeInterleaved(int argc, char** argv) {
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.push_back(interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
}

// InitializeInterleaved with kDefaultRepetitions of every case unless the command line gives its own
// count: each figure is then a median over the same stretch of machine time.
inline void InitializeRepeatedInterleaved(int argc, char** argv) {
  static std::string repetitions = "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
  std::vector<char*> args(argv, argv + argc);
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!given) args.push_back(repetitions.data());
  InitializeInterleaved(static_cast<int>(args.size()), args.data());
}

struct Ratio {
  std::string label, numerator, denominator;
  double limit = 0;      // 0: no limit printed
  bool perItem = false;  // compare time per item (SetItemsProcessed) instead of time per iteration
};

// Runs the benchmarks, prints the ratios and hands back the reporter for figures of the caller's own.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                         CollectingReporter* reporterOut = nullptr) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!given) args.push_back(repetitions.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  CollectingReporter local;
  CollectingReporter& reporter = reporterOut ? *reporterOut : local;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& r : ratios) {
    const double a = reporter.MedianOf(r.numerator, r.perItem), b = reporter.MedianOf(r.denominator, r.perItem);
    if (a <= 0 || b <= 0) continue;
    const double x = a / b;
    const char* what = r.perItem ? "median time per item" : "median time";
    if (r.limit > 0)
      std::printf("ratio %s: %s / %s = %.2f (%s; target <= %.2f: %s)\n", r.label.c_str(), r.numerator.c_str(),
                  r.denominator.c_str(), x, what, r.limit, x <= r.limit ? "met" : "NOT met");
    else
      std::printf("ratio %s: %s / %s = %.2f (%s)\n", r.label.c_str(), r.numerator.c_str(), r.denominator.c_str(), x,
                  what);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
