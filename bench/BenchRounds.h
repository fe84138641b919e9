#pragma once
// A path timed beside its baseline in rounds: each round runs both once, the order turning from
// round to round so that neither always meets the caches the other has just warmed, and the
// counters give the median of the rounds' ratios (path over baseline) as "ratio" beside the
// median time of each side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace benchrounds {

// The calling thread's CPU time: what the other work of a loaded machine does not add to. A read
// costs about half a microsecond, so rounds of a few microseconds use the wall clock instead.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

class Rounds {
public:
    explicit Rounds(double (*clock)() = ThreadSeconds) : m_pClock(clock) {}

    // One round: path and baseline once each, path first in every other round. Gives the path's
    // time.
    template <class Path, class Baseline>
    double Run(Path&& path, Baseline&& baseline)
    {
        const bool pathFirst = m_vPath.size() % 2 == 0;
        double tPath = 0, tBaseline = 0;
        if (pathFirst) {
            tPath = Time(path);
            tBaseline = Time(baseline);
        } else {
            tBaseline = Time(baseline);
            tPath = Time(path);
        }
        Add(tPath, tBaseline);
        return tPath;
    }

    // A round timed by the caller, in seconds.
    void Add(double path, double baseline)
    {
        m_vPath.push_back(path);
        m_vBaseline.push_back(baseline);
        m_vRatio.push_back(baseline > 0 ? path / baseline : 0);
    }

    template <class F>
    double Time(F&& f) const
    {
        const double start = m_pClock();
        f();
        return m_pClock() - start;
    }

    // "ratio" and the two median times, named by the caller, in units of scale (1e3: ms).
    void Report(benchmark::State& state, const std::string& pathName, const std::string& baselineName,
                double scale) const
    {
        state.counters["ratio"] = Median(m_vRatio);
        state.counters[pathName] = Median(m_vPath) * scale;
        state.counters[baselineName] = Median(m_vBaseline) * scale;
    }

    size_t Count() const { return m_vPath.size(); }

private:
    double (*m_pClock)();
    std::vector<double> m_vPath, m_vBaseline, m_vRatio;
};

}  // namespace benchrounds
