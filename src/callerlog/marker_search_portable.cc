// The wider searches on a processor other than x86-64: none is known to
// gain from compares wider than the narrow search's 16 bytes (NEON's on
// ARM), so neither is ever chosen, and each gives the narrow one's answers.
#include <cstdint>
#include <string_view>

#include "callerlog/marker_search.h"

namespace callerlog {

std::int64_t FindLastLogonRecordWide(std::string_view records) {
  return FindLastLogonRecordNarrow(records);
}

bool HasWideSearch() { return false; }

std::int64_t FindLastLogonRecordWidest(std::string_view records) {
  return FindLastLogonRecordNarrow(records);
}

bool HasWidestSearch() { return false; }

}  // namespace callerlog
