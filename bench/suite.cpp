#include "suite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace bench {
namespace {

// Shows only the first repetition of each measurement, and keeps them all.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::vector<double>& times = seconds_[run.run_name.function_name];
      if (times.empty()) ConsoleReporter::ReportRuns({run});
      times.push_back(run.real_accumulated_time / run.iterations);
      std::ranges::sort(times);
    }
  }

  // 0 for what did not run.
  double framesPerSecond(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : 1 / found->second[found->second.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

void Suite::add(const std::string& name, std::function<Work()> prepare, const Bar& bar) {
  rows_.emplace_back(name, bar);
  const auto measure = [prepare, work = std::make_shared<Work>()](benchmark::State& state) {
    if (!*work) *work = prepare();
    // Video is decoded frame after frame. For some passes after other work, the threaded rows
    // are a fifth slower than they go on to be.
    const auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < warm) (*work)();
    for (auto _ : state) (*work)();
  };
  benchmark::RegisterBenchmark(name.c_str(), measure)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void Suite::run() const {
  Collector results;
  benchmark::RunSpecifiedBenchmarks(&results);

  std::printf("\n| Work | MP/s | Frames/s | Against | Ratio | At least | Aim |\n");
  std::printf("|---|--:|--:|---|--:|--:|--:|\n");
  for (const auto& [name, bar] : rows_) {
    const double speed = results.framesPerSecond(name);
    if (speed == 0) continue;
    std::printf("| %s | %.0f | %.1f |", name.c_str(), speed * kWidth * kHeight / 1e6, speed);
    if (const double peer = results.framesPerSecond(bar.against); peer != 0) {
      std::printf(" %s | %.2f%s | %g | %g |\n", bar.against.c_str(), speed / peer,
                  speed / peer < bar.least ? " (below)" : "", bar.least, bar.aim);
    } else {
      std::printf(" | | | |\n");
    }
  }
}

}  // namespace bench
