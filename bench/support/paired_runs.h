#pragma once

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace korvel::bench {

// A comparison that cannot flatter: a comparing benchmark stops the whole
// program with a failing exit code when its bare tool is missing or fails, or
// when the two sides of a pair produced different results, so a faster wrong
// result is never reported as a figure.
[[noreturn]] inline void failBench(const QString& why)
{
    std::fprintf(stderr, "benchmark failed: %s\n", qPrintable(why));
    std::fflush(stdout);
    std::exit(1);
}

inline QString requireTool(const QString& path)
{
    const QFileInfo tool(path);
    if (!tool.isFile() || !tool.isExecutable())
        failBench(QStringLiteral("the bare tool %1 is missing").arg(path));
    return path;
}

// Pairs a comparing benchmark runs: KORVEL_BENCH_PAIRS, at least 8 (the
// default), since a shared machine needs many pairs for a median to hold.
inline int pairCount()
{
    return std::max(8, qEnvironmentVariableIntValue("KORVEL_BENCH_PAIRS"));
}

// Korvel's side and the bare tool's side of a comparison, run in pairs whose
// order swaps every pair (even pairs run Korvel first): a cache, a write-back
// or a warm-up that favours whichever comes second shows up as the gap between
// the two orders' ratios instead of hiding in one of them. Every pair is
// printed as it ends; the counters are medians over the pairs.
class PairedRuns final {
public:
    explicit PairedRuns(std::string unit = "s", std::string label = {})
        : m_unit(std::move(unit))
        , m_label(label.empty() ? std::string() : label + " ") {}

    bool korvelFirst() const { return m_pairs.size() % 2 == 0; }

    void add(double korvel, double bare)
    {
        const Pair pair{korvel, bare, korvelFirst()};
        m_pairs.push_back(pair);
        std::printf("  %spair %zu (%s first): korvel %.4f %s, bare %.4f %s, ratio %.4f\n", m_label.c_str(), m_pairs.size(),
                    pair.korvelFirst ? "korvel" : "bare", korvel, m_unit.c_str(), bare, m_unit.c_str(),
                    korvel / bare);
        std::fflush(stdout);
    }

    // Runs `korvel` and `bare` in this pair's order; each returns its own measure.
    template <class Korvel, class Bare> void run(Korvel korvel, Bare bare)
    {
        double k = 0;
        double b = 0;
        if (korvelFirst()) {
            k = korvel();
            b = bare();
        } else {
            b = bare();
            k = korvel();
        }
        add(k, b);
    }

    double lastKorvel() const { return m_pairs.back().korvel; }

    // ratio: Korvel over bare, median of the pairs' ratios, with its extremes
    // and each order's own median.
    void report(benchmark::State& state, const std::string& prefix = {}) const
    {
        if (m_pairs.empty())
            return;
        std::vector<double> ratios;
        std::vector<double> firstRatios;
        std::vector<double> secondRatios;
        std::vector<double> korvel;
        std::vector<double> bare;
        for (const Pair& pair : m_pairs) {
            const double ratio = pair.korvel / pair.bare;
            ratios.push_back(ratio);
            (pair.korvelFirst ? firstRatios : secondRatios).push_back(ratio);
            korvel.push_back(pair.korvel);
            bare.push_back(pair.bare);
        }
        state.counters[prefix + "korvel_" + m_unit] = median(korvel);
        state.counters[prefix + "bare_" + m_unit] = median(bare);
        state.counters[prefix + "ratio"] = median(ratios);
        state.counters[prefix + "ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters[prefix + "ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        if (!firstRatios.empty())
            state.counters[prefix + "ratio_korvel_first"] = median(firstRatios);
        if (!secondRatios.empty())
            state.counters[prefix + "ratio_korvel_second"] = median(secondRatios);
    }

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

private:
    struct Pair {
        double korvel;
        double bare;
        bool korvelFirst;
    };
    std::string m_unit;
    std::string m_label;
    std::vector<Pair> m_pairs;
};

} // namespace korvel::bench
