#pragma once

namespace orvex::cpu
{
// Whether the processor and the system run these instructions (x86-64 with GCC or Clang;
// elsewhere nothing beyond the baseline is known).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
inline bool hasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

inline bool hasAvx2AndFma() noexcept
{
    return hasAvx2() && __builtin_cpu_supports ("fma") != 0;
}
#else
inline bool hasAvx2() noexcept { return false; }
inline bool hasAvx2AndFma() noexcept { return false; }
#endif
} // namespace orvex::cpu
