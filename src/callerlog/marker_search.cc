#include "callerlog/marker_search.h"

#include <cstdint>
#include <string_view>

#include "callerlog/marker_sieve.h"

namespace callerlog {

std::int64_t FindLastLogonRecordNarrow(std::string_view records) {
  return sieve::FindLast<sieve::MayHoldMarker<16>>(records);
}

std::int64_t FindLastLogonRecord(std::string_view records) {
  if (HasWidestSearch()) return FindLastLogonRecordWidest(records);
  return HasWideSearch() ? FindLastLogonRecordWide(records)
                         : FindLastLogonRecordNarrow(records);
}

}  // namespace callerlog
