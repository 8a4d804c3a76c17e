#include "callerlog/marker_search.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstdint>
#include <cstring>
#include <string_view>

#include "callerlog/caller_log.h"
#include "callerlog/logon_record.h"

namespace callerlog {
namespace {

// A group of records is sifted at once for a start with the marker's first
// byte and, four bytes on, its last; most groups without a marker have
// neither, and only a group with both is searched record by record.  The
// windows of starts run through the group as one string, so a pair that
// straddles two records passes the sieve and fails the search.
constexpr int kGroupRecords = 4;
constexpr int kGroupSize = kGroupRecords * kRecordSize;
constexpr int kMarkerEnd = static_cast<int>(kLogonMarker.size()) - 1;
// The last start a marker wholly inside the group's last record may have.
constexpr int kLastGroupStart = kGroupSize - kMarkerEnd - 1;

// GCC and clang both take these vector types on every target, as SSE2 or
// AVX2 on x86-64 and NEON on ARM; a plain loop over the bytes is vectorized
// by GCC only, and clang's scan was then more than twice as slow.  (An
// alias template would lose the attribute.)
template <int kWidth>
struct Vector;
template <>
struct Vector<16> {
  using Type = char __attribute__((vector_size(16)));
};
template <>
struct Vector<32> {
  using Type = char __attribute__((vector_size(32)));
};
template <int kWidth>
using Bytes = typename Vector<kWidth>::Type;

// Whether the group at `group` may hold the marker.  The last window
// overlaps the one before so as to end at kLastGroupStart: the loads never
// look past the group.  Inlined always, so that the AVX2 function below
// compiles it as AVX2; no vector is passed to or from a function, whose ABI
// would differ between that function and the others.
template <int kWidth>
[[gnu::always_inline]] inline bool MayHoldMarker(const char* group) {
  constexpr int kLastWindow = kLastGroupStart + 1 - kWidth;
  constexpr int kWindows = (kLastGroupStart + kWidth) / kWidth;
  Bytes<kWidth> hits = {};
  for (int window = 0; window < kWindows; ++window) {
    const int start = std::min(window * kWidth, kLastWindow);
    Bytes<kWidth> firsts;
    Bytes<kWidth> lasts;
    std::memcpy(&firsts, group + start, kWidth);
    std::memcpy(&lasts, group + start + kMarkerEnd, kWidth);
    hits |= (firsts == kLogonMarker.front()) & (lasts == kLogonMarker.back());
  }
  std::uint64_t words[kWidth / 8];
  std::memcpy(words, &hits, kWidth);
  std::uint64_t any = 0;
  for (const std::uint64_t word : words) any |= word;
  return any != 0;
}

#if defined(__x86_64__)
// 64 starts at once, where the processor has AVX-512's byte compares.  GCC
// makes the vector type above no AVX-512 code at this width (it compares
// byte by byte), so this sieve is written with the processor's own
// operations.
[[gnu::target("avx512bw")]] inline bool MayHoldMarker64(const char* group) {
  const __m512i first = _mm512_set1_epi8(kLogonMarker.front());
  const __m512i last = _mm512_set1_epi8(kLogonMarker.back());
  __mmask64 hits = 0;
  for (const int start : {0, 64, 128, kLastGroupStart + 1 - 64}) {
    hits |= _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(group + start), first) &
            _mm512_cmpeq_epi8_mask(
                _mm512_loadu_si512(group + start + kMarkerEnd), last);
  }
  return hits != 0;
}
#endif

bool HoldsMarker(std::string_view records, std::int64_t index) {
  return records
             .substr(static_cast<std::size_t>(index) * kRecordSize, kRecordSize)
             .find(kLogonMarker) != std::string_view::npos;
}

// From the last record down, as the scan wants the newest logon first: a
// block full of logons costs no more than one without.  The records below
// the lowest whole group are searched one by one.
template <bool (*kMayHoldMarker)(const char*)>
[[gnu::always_inline]] inline std::int64_t FindLast(std::string_view records) {
  auto index = static_cast<std::int64_t>(records.size() / kRecordSize);
  for (; index >= kGroupRecords; index -= kGroupRecords) {
    const std::int64_t first = index - kGroupRecords;
    if (!kMayHoldMarker(records.data() + first * kRecordSize)) {
      continue;
    }
    for (std::int64_t record = index; record-- > first;) {
      if (HoldsMarker(records, record)) return record;
    }
  }
  while (index-- > 0) {
    if (HoldsMarker(records, index)) return index;
  }
  return -1;
}

}  // namespace

std::int64_t FindLastLogonRecordNarrow(std::string_view records) {
  return FindLast<MayHoldMarker<16>>(records);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::int64_t FindLastLogonRecordWide(
    std::string_view records) {
  return FindLast<MayHoldMarker<32>>(records);
}

bool HasWideSearch() { return __builtin_cpu_supports("avx2"); }

[[gnu::target("avx512bw")]] std::int64_t FindLastLogonRecordWidest(
    std::string_view records) {
  return FindLast<MayHoldMarker64>(records);
}

bool HasWidestSearch() { return __builtin_cpu_supports("avx512bw"); }
#else
// No other target of this program is known to gain from wider compares.
std::int64_t FindLastLogonRecordWide(std::string_view records) {
  return FindLast<MayHoldMarker<16>>(records);
}

bool HasWideSearch() { return false; }

std::int64_t FindLastLogonRecordWidest(std::string_view records) {
  return FindLast<MayHoldMarker<16>>(records);
}

bool HasWidestSearch() { return false; }
#endif

std::int64_t FindLastLogonRecord(std::string_view records) {
  if (HasWidestSearch()) return FindLastLogonRecordWidest(records);
  return HasWideSearch() ? FindLastLogonRecordWide(records)
                         : FindLastLogonRecordNarrow(records);
}

}  // namespace callerlog
