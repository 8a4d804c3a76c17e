// The block search for logon records on arbitrary bytes, held against the
// plain definition: the last whole 64-byte record in which "on at" lies
// wholly.  The quick test of each record by the marker's first and last
// byte must never miss one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "callerlog/caller_log.h"
#include "callerlog/logon_record.h"
#include "callerlog/marker_search.h"
#include "fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view records(reinterpret_cast<const char*>(data),
                                 size - size % callerlog::kRecordSize);
  std::int64_t want = -1;
  for (std::size_t at = 0; at < records.size(); at += callerlog::kRecordSize) {
    if (records.substr(at, callerlog::kRecordSize)
            .find(callerlog::kLogonMarker) != std::string_view::npos) {
      want = static_cast<std::int64_t>(at / callerlog::kRecordSize);
    }
  }
  FUZZ_CHECK(callerlog::FindLastLogonRecord(records) == want);
  return 0;
}
