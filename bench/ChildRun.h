// What a piece of work costs, run in a child process of its own so that
// nothing the bench itself holds counts: its wall time, its CPU time (which
// other load on the machine hardly changes) and its peak resident memory.
#pragma once

#include <functional>

namespace lantrevo::bench {

struct ChildRun {
    double seconds = -1;     // wall time; -1 when the work failed
    double cpuSeconds = -1;  // user and system time
    long peakKiB = 0;
};

// Runs work in a forked child; what it throws is printed, and the run
// counts as failed.
ChildRun runInChild(const std::function<void()>& work);

}  // namespace lantrevo::bench
