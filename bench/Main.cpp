// Runs the benchmarks, then prints the ratios that say how the host and the scan scale, from the
// figures of this one run; no figure is judged. Ratios whose benchmarks did not
// run (a filter left them out) are not printed; --no-ratios prints none (a smoke run, whose
// figures mean nothing). The ratios use CPU time per iteration: the program runs on one
// thread, so on an idle machine that is its real time, and on a shared machine it leaves out
// the time other programs took.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The console output as usual, keeping each benchmark's real time per iteration (seconds).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, as the library's own reporter does.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) ++failures;
            if (run.error_occurred || run.iterations <= 0) continue;
            // With repetitions, the median of them stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = run.run_name.str();
            if (!median && medians.count(name) != 0) continue;
            if (median) medians[name] = true;
            seconds[name] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The CPU time per iteration of a benchmark, or a negative value when it did not run.
    double Seconds(const std::string& name) const {
        auto it = seconds.find(name);
        return it == seconds.end() ? -1.0 : it->second;
    }

    // Benchmarks that stopped with an error (no fleet, a scan that skipped vessels).
    int Failures() const { return failures; }

  private:
    std::map<std::string, double> seconds;
    std::map<std::string, bool> medians;
    int failures = 0;
};

// Prints "name  value" when both figures exist.
void PrintRatio(const char* name, double numerator, double denominator) {
    if (numerator < 0.0 || denominator <= 0.0) return;
    std::printf("%-44s %9.2f\n", name, numerator / denominator);
}

}  // namespace

int main(int argc, char** argv) {
    bool ratios = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-ratios") == 0) {
            ratios = false;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Failures() > 0) {
        std::fprintf(stderr, "halvorn-bench: %d benchmark(s) failed\n", reporter.Failures());
        return 1;
    }
    if (!ratios) return 0;

    const auto t = [&reporter](const char* name) { return reporter.Seconds(name); };
    std::printf("\nRatios of this run:\n");
    // Both at 1,000 crew vessels: the scan's time per vessel over the look-ups' time per vessel.
    PrintRatio("scan / bare host look-ups (per vessel)", t("BM_BoardingScan/1000"),
               t("BM_HostLookups/1000"));
    PrintRatio("scan: 10,000 / 1,000 vessels", t("BM_BoardingScan/10000"),
               t("BM_BoardingScan/1000"));
    PrintRatio("host step: 10,000 / 1,000 vessels", t("BM_HostStep/10000"), t("BM_HostStep/1000"));
    PrintRatio("creation: 10,000 / 1,000 vessels", t("BM_HostCreate/10000"),
               t("BM_HostCreate/1000"));
    const double step = t("BM_RealTime");
    if (step > 0.0) PrintRatio("real-time factor, 10 ships + 1,000 crew", 0.02, step);
    return 0;
}
