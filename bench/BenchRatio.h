#pragma once
// Runs the registered benchmarks and prints, after them, the ratio of named pairs measured in the
// same run: "ratio <name>: <a> / <b> = <x>" (per-iteration real time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns[r.benchmark_name()] = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kNanosecond ? 1.0 : 1.0);
    ConsoleReporter::ReportRuns(runs);
  }
};

struct Ratio {
  std::string label, numerator, denominator;
  double limit = 0;  // 0: no limit printed
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& r : ratios) {
    auto a = reporter.ns.find(r.numerator), b = reporter.ns.find(r.denominator);
    if (a == reporter.ns.end() || b == reporter.ns.end() || b->second <= 0) continue;
    double x = a->second / b->second;
    if (r.limit > 0)
      std::printf("ratio %s: %s / %s = %.2f (target <= %.2f: %s)\n", r.label.c_str(), r.numerator.c_str(),
                  r.denominator.c_str(), x, r.limit, x <= r.limit ? "met" : "NOT met");
    else
      std::printf("ratio %s: %s / %s = %.2f\n", r.label.c_str(), r.numerator.c_str(), r.denominator.c_str(), x);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
