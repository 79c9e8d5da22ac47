#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>

// Peak proportional set size (PSS) of a process together with all of its descendants, from
// /proc/PID/smaps_rollup, over the samples taken. PSS shares each page among the processes
// mapping it, so the sum over a tree counts shared libraries and memory once.
class PeakTreeMemory {
public:
    // Adds one sample of the tree below and including root, as it is now.
    void sample(pid_t root);

    // The largest total of one sample.
    std::int64_t peakTotalKiB() const { return peakTotalKiB_; }
    // Each process's own peak, summed: an upper bound for processes that peaked at different times.
    std::int64_t sumOfProcessPeaksKiB() const;

private:
    std::int64_t peakTotalKiB_ = 0;
    std::map<pid_t, std::int64_t> processPeaksKiB_;
};
