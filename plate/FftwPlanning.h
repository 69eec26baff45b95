#pragma once

#include <mutex>

namespace orvex::plate
{
// The FFTW planner is not thread-safe (executing a plan is): every plan is made
// and destroyed under this one lock.
std::mutex& fftwPlannerMutex();

// The smallest size >= n whose only prime factors are 2, 3, 5 and 7 (fast for FFTW).
int nextFastSize (int n);
} // namespace orvex::plate
