// SignalBus::Fire with 1, 8 and 64 subscribers, against a plain loop over a vector of std::function
// (the limit: the same calls with nothing checked) and against boost::signals2 (the peer). Every
// subscriber calls a member function of its own object. Allocations per fire are counted with a
// replaced global operator new and shown as the allocs_per_fire counter.
//
// Each case runs 9 times, interleaved, and the ratios are taken between medians: single runs of a
// few nanoseconds swing by tens of percent on a shared machine.
#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "engine/core/Object.h"
#include "framework/signals/SignalBus.h"

#include <boost/signals2.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>


namespace {

using Template::Scripts::Signal::ISignal;
using Template::Scripts::Signal::SignalBus;

struct Tick : ISignal {
  int value = 1;
};

struct Sink : engine::Object {
  long long sum = 0;
  [[gnu::noinline]] void OnTick(Tick t) { sum += t.value; }
};

std::vector<std::unique_ptr<Sink>> MakeSinks(int n) {
  std::vector<std::unique_ptr<Sink>> sinks;
  for (int i = 0; i < n; ++i) sinks.push_back(std::make_unique<Sink>());
  return sinks;
}

template <typename Fire>
void Measure(benchmark::State& state, Fire&& fire) {
  fire();  // warm-up: lists and caches in place
  long long fires = 0;
  long long before = bench::Allocations();
  for (auto _ : state) {
    fire();
    benchmark::ClobberMemory();
    ++fires;
  }
  long long allocations = bench::Allocations() - before;
  state.counters["allocs_per_fire"] = fires ? static_cast<double>(allocations) / static_cast<double>(fires) : 0;
}

void BM_StdFunctionLoop(benchmark::State& state) {
  auto sinks = MakeSinks(static_cast<int>(state.range(0)));
  std::vector<std::function<void(Tick)>> list;
  for (auto& s : sinks) list.emplace_back([p = s.get()](Tick t) { p->OnTick(t); });
  Measure(state, [&] {
    Tick t;
    for (const auto& f : list) f(t);
  });
}
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(8)->Arg(64)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SignalBusFire(benchmark::State& state) {
  auto sinks = MakeSinks(static_cast<int>(state.range(0)));
  SignalBus bus;
  for (auto& s : sinks) bus.Sub<&Sink::OnTick>(s.get());
  Measure(state, [&] { bus.Fire(Tick{}); });
}
BENCHMARK(BM_SignalBusFire)->Arg(1)->Arg(8)->Arg(64)->Repetitions(9)->ReportAggregatesOnly(true);

// The other subscription forms, for reference: a closure over the subscriber (kept inline) and a
// member function chosen at run time (one more indirect call).
void BM_SignalBusFireLambda(benchmark::State& state) {
  auto sinks = MakeSinks(static_cast<int>(state.range(0)));
  SignalBus bus;
  for (auto& s : sinks) bus.Sub<Tick>(s.get(), [p = s.get()](Tick t) { p->OnTick(t); });
  Measure(state, [&] { bus.Fire(Tick{}); });
}
BENCHMARK(BM_SignalBusFireLambda)->Arg(1)->Arg(8)->Arg(64)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SignalBusFireRuntimeMethod(benchmark::State& state) {
  auto sinks = MakeSinks(static_cast<int>(state.range(0)));
  SignalBus bus;
  for (auto& s : sinks) bus.Sub<Tick>(s.get(), &Sink::OnTick);
  Measure(state, [&] { bus.Fire(Tick{}); });
}
BENCHMARK(BM_SignalBusFireRuntimeMethod)->Arg(1)->Arg(8)->Arg(64)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Signals2Fire(benchmark::State& state) {
  auto sinks = MakeSinks(static_cast<int>(state.range(0)));
  boost::signals2::signal<void(Tick)> signal;
  for (auto& s : sinks) signal.connect([p = s.get()](Tick t) { p->OnTick(t); });
  Measure(state, [&] { signal(Tick{}); });
}
BENCHMARK(BM_Signals2Fire)->Arg(1)->Arg(8)->Arg(64)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeInterleaved(argc, argv);
  bench::MedianAggregateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto at = [&](const std::string& name) { return reporter.TimeOf(name); };
  std::printf("\nns per fire (medians):\n");
  for (const char* k : {"1", "8", "64"})
    std::printf(
        "  %2s subscribers: SignalBus %.2f (closure %.2f, run-time method %.2f), std::function loop %.2f, "
        "boost::signals2 %.2f\n",
        k, at(std::string("BM_SignalBusFire/") + k), at(std::string("BM_SignalBusFireLambda/") + k),
        at(std::string("BM_SignalBusFireRuntimeMethod/") + k), at(std::string("BM_StdFunctionLoop/") + k),
        at(std::string("BM_Signals2Fire/") + k));
  for (const char* k : {"1", "8", "64"}) {
    double bus = at(std::string("BM_SignalBusFire/") + k), limit = at(std::string("BM_StdFunctionLoop/") + k),
           peer = at(std::string("BM_Signals2Fire/") + k);
    if (bus <= 0 || limit <= 0 || peer <= 0) continue;
    std::printf("ratio bus vs std::function loop, %s subscribers: %.2f (target <= 1.50: %s)\n", k, bus / limit,
                bus / limit <= 1.5 ? "met" : "NOT met");
    std::printf("ratio boost::signals2 vs bus, %s subscribers: %.2f (target >= 3.00: %s)\n", k, peer / bus,
                peer / bus >= 3.0 ? "met" : "NOT met");
  }
  benchmark::Shutdown();
  return 0;
}
