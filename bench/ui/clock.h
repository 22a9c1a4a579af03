// The benchmarks' clock: CLOCK_MONOTONIC in nanoseconds, the clock the paint hook writes
// its times in.
#pragma once

#include <cstdint>

#include <time.h>

namespace bench {

inline std::int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace bench
