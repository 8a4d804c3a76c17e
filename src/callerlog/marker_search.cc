#include "callerlog/marker_search.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "callerlog/caller_log.h"
#include "callerlog/logon_record.h"

namespace callerlog {
namespace {

// Sixteen bytes compared at once.  GCC and clang both take these vector
// types on every target, as SSE2 on x86-64 and NEON on ARM; a plain loop
// over the bytes is vectorized by GCC only, and clang's scan was then more
// than twice as slow.
using Bytes = char __attribute__((vector_size(16)));
constexpr int kWidth = sizeof(Bytes);

Bytes Load(const char* bytes) {
  Bytes loaded;
  std::memcpy(&loaded, bytes, kWidth);
  return loaded;
}

bool IsAnySet(Bytes lanes) {
  std::uint64_t halves[2];
  std::memcpy(halves, &lanes, kWidth);
  return (halves[0] | halves[1]) != 0;
}

// A marker starts at one of the positions 0 to 59 of a record; it is looked
// for by its first and its last byte, in windows of 16 starts each, the
// last window overlapping the one before so as to end at position 59 and
// never look past the record.
constexpr int kMarkerEnd = static_cast<int>(kLogonMarker.size()) - 1;
constexpr int kLastStart = kRecordSize - kMarkerEnd - kWidth;
static_assert(kLastStart > 2 * kWidth && kLastStart <= 3 * kWidth);

// Whether `record` may hold the marker: a start with the marker's first byte
// and, four bytes on, its last.  Most records without one fail both.
bool MayHoldMarker(const char* record) {
  const char first = kLogonMarker.front();
  const char last = kLogonMarker.back();
  Bytes hits = {};
  for (const int start : {0, kWidth, 2 * kWidth, kLastStart}) {
    hits |= (Load(record + start) == first) &
            (Load(record + start + kMarkerEnd) == last);
  }
  return IsAnySet(hits);
}

}  // namespace

std::int64_t FindLastLogonRecord(std::string_view records) {
  // From the last record down, as the scan wants the newest logon first: a
  // block full of logons costs no more than one without.
  for (auto index = static_cast<std::int64_t>(records.size() / kRecordSize);
       index-- > 0;) {
    const std::string_view record = records.substr(
        static_cast<std::size_t>(index) * kRecordSize, kRecordSize);
    if (MayHoldMarker(record.data()) &&
        record.find(kLogonMarker) != std::string_view::npos) {
      return index;
    }
  }
  return -1;
}

}  // namespace callerlog
