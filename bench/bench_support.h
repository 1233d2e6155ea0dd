// What the benchmarks share: their sizes from the environment, and a
// reporter that keeps each run's time for the ratios printed at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

// A positive number from the environment variable `name`, else `otherwise`.
inline int from_environment(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : otherwise;
}

// Keeps each run's time per iteration, by its function's name or by its whole
// name (arguments and settings included); with repetitions, their mean.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  enum class Key { Function, WholeName };
  explicit RatioReporter(Key key = Key::Function) : ConsoleReporter(OO_Tabular), key_(key) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
      std::string name = key_ == Key::Function ? run.run_name.function_name : run.run_name.str();
      times[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;

 private:
  Key key_;
};

}  // namespace bench
