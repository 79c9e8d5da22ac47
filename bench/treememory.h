#pragma once

#include <sys/types.h>

#include <cstdint>

// Peak proportional set size (PSS) of a process together with all of its descendants, from
// /proc/PID/smaps_rollup, over the samples taken. PSS shares each page among the processes
// mapping it, so the sum over a tree counts shared libraries and memory once.
class PeakTreeMemory {
public:
    // Adds one sample of the tree below and including root, as it is now.
    void sample(pid_t root);

    // The largest total of one sample.
    std::int64_t peakPssKiB() const { return peakPssKiB_; }
    // The same for anonymous memory alone (heaps, script engines, pixel buffers): file pages
    // also count for other programs mapping the same libraries, so their share in the total
    // moves with what else runs on the machine, while this part does not.
    std::int64_t peakAnonymousPssKiB() const { return peakAnonymousPssKiB_; }

private:
    std::int64_t peakPssKiB_ = 0;
    std::int64_t peakAnonymousPssKiB_ = 0;
};
