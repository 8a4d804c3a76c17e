// The search for logon records that every processor's build shares: groups
// of records sifted for the marker at once, the few that pass searched one
// by one.  Each processor's file (marker_search_x86_64.cc,
// marker_search_portable.cc; CMake builds the one for the target) calls
// FindLast with the sieves that processor has.
#ifndef SRC_CALLERLOG_MARKER_SIEVE_H_
#define SRC_CALLERLOG_MARKER_SIEVE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "callerlog/caller_log.h"
#include "callerlog/logon_record.h"

namespace callerlog::sieve {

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
// look past the group.  Inlined always, so that a function built for wider
// compares (gnu::target) compiles it as such; no vector is passed to or
// from a function, whose ABI would differ between that function and the
// others.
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

// Whether record `index` of `records` holds the marker.  Called, not
// inlined: it runs only where a group passed the sieve, and inlined it made
// each search half as large again for no gain.
bool HoldsMarker(std::string_view records, std::int64_t index);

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

}  // namespace callerlog::sieve

#endif  // SRC_CALLERLOG_MARKER_SIEVE_H_
