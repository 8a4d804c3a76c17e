// The wider searches of x86-64, taken where the processor running the
// program has them: AVX2's 32 bytes at once, AVX-512's 64.
#include <immintrin.h>
// The C library's header is written for C, whose _Bool clang's C++ lacks.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif

#include <cstdint>
#include <string_view>

#include "callerlog/logon_record.h"
#include "callerlog/marker_search.h"
#include "callerlog/marker_sieve.h"

namespace callerlog {
namespace {

// GCC makes the vector type of the shared sieve no AVX-512 code at this
// width (it compares byte by byte), so this sieve is written with the
// processor's own operations.
[[gnu::target("avx512bw")]] inline bool MayHoldMarker64(const char* group) {
  const __m512i first = _mm512_set1_epi8(kLogonMarker.front());
  const __m512i last = _mm512_set1_epi8(kLogonMarker.back());
  __mmask64 hits = 0;
  for (const int start : {0, 64, 128, sieve::kLastGroupStart + 1 - 64}) {
    hits |= _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(group + start), first) &
            _mm512_cmpeq_epi8_mask(
                _mm512_loadu_si512(group + start + sieve::kMarkerEnd), last);
  }
  return hits != 0;
}

}  // namespace

[[gnu::target("avx2")]] std::int64_t FindLastLogonRecordWide(
    std::string_view records) {
  return sieve::FindLast<sieve::MayHoldMarker<32>>(records);
}

// What the C library learned of the processor as the program started
// (glibc 2.33 on).  __builtin_cpu_supports would ask the processor again,
// in a constructor of its own that every run pays for, search or not:
// CPUID instructions, each a trap to the hypervisor on a virtual machine.
bool HasWideSearch() { return CPU_FEATURE_ACTIVE(AVX2); }

[[gnu::target("avx512bw")]] std::int64_t FindLastLogonRecordWidest(
    std::string_view records) {
  return sieve::FindLast<MayHoldMarker64>(records);
}

bool HasWidestSearch() { return CPU_FEATURE_ACTIVE(AVX512BW); }

}  // namespace callerlog
