#include "callerlog/marker_search.h"

#include <cstdint>
#include <string_view>

#include "callerlog/caller_log.h"
#include "callerlog/logon_record.h"
#include "callerlog/marker_sieve.h"

namespace callerlog {

bool sieve::HoldsMarker(std::string_view records, std::int64_t index) {
  return records
             .substr(static_cast<std::size_t>(index) * kRecordSize, kRecordSize)
             .find(kLogonMarker) != std::string_view::npos;
}

std::int64_t FindLastLogonRecordNarrow(std::string_view records) {
  return sieve::FindLast<sieve::MayHoldMarker<16>>(records);
}

std::int64_t FindLastLogonRecord(std::string_view records) {
  if (HasWidestSearch()) return FindLastLogonRecordWidest(records);
  return HasWideSearch() ? FindLastLogonRecordWide(records)
                         : FindLastLogonRecordNarrow(records);
}

}  // namespace callerlog
