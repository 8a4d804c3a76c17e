// The caller line builder on two arbitrary 64-byte records: a logon record
// and the record below it.  It must build a line in its columns, decline
// the logon, or end the run with error 5 at one of its five places; no
// other outcome.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "callerlog/caller_line.h"
#include "callerlog/caller_log.h"
#include "callerlog/logon_record.h"
#include "failure/run_error.h"
#include "fuzz/fuzz_checks.h"

namespace {

constexpr std::size_t kRecordSize = callerlog::kRecordSize;
constexpr std::string_view kMarker = callerlog::kLogonMarker;
// The marker must lie wholly inside the logon record.
constexpr std::size_t kLastMarkerOffset = kRecordSize - kMarker.size();

bool IsLayoutFailure(const RunFailure& failure) {
  switch (static_cast<Position>(failure.program_position)) {
    case Position::kLineTime:
    case Position::kLineNameFill:
    case Position::kLinePlace:
    case Position::kLinePlaceFill:
    case Position::kLineSpeed:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Short inputs are filled with spaces, as the board fills its records.
  std::string records(reinterpret_cast<const char*>(data),
                      std::min(size, 2 * kRecordSize));
  records.resize(2 * kRecordSize, ' ');
  std::string logon = records.substr(0, kRecordSize);
  const std::string below = records.substr(kRecordSize);

  // The scan hands the builder only records that hold "on at"; without it
  // the builder gives up at its first step, which no run ever reaches, and
  // nearly every random input would be spent there.  A byte past the two
  // records (or the input's length) says where the marker goes.
  if (logon.find(kMarker) == std::string::npos) {
    const std::size_t at =
        (size > 2 * kRecordSize ? data[2 * kRecordSize] : size) %
        (kLastMarkerOffset + 1);
    logon.replace(at, kMarker.size(), kMarker);
  }
  const std::size_t marker = logon.find(kMarker);
  const std::string name = logon.substr(0, marker);
  const bool is_unavailable =
      name.find("NAME UNAVAILABLE") != std::string::npos;

  std::optional<std::string> line;
  try {
    const std::optional<callerlog::CallerFields> fields =
        callerlog::ParseCallerFields(logon, below);
    if (fields) line = callerlog::LayOutCallerLine(*fields);
  } catch (const RunFailure& failure) {
    // A declined logon never fails.
    FUZZ_CHECK(!is_unavailable);
    FUZZ_CHECK(failure.error_number == 5);
    FUZZ_CHECK(IsLayoutFailure(failure));
    // The failure names the rule broken in words.
    FUZZ_CHECK(!failure.detail.record.rule.empty());
    return 0;
  }
  FUZZ_CHECK(line.has_value() == !is_unavailable);
  if (!line) return 0;

  // Name and filling in 1-25, the time in 26-33, three spaces, the place
  // and its filling up to 60, then the speed: at least "BAUD" or "BA MNP", at
  // most 14.
  FUZZ_CHECK(line->size() >= 64 && line->size() <= 74);
  FUZZ_CHECK(name.size() <= 25);
  FUZZ_CHECK(line->compare(0, name.size(), name) == 0);
  FUZZ_CHECK(line->find_first_not_of(' ', name.size()) >= 25);
  FUZZ_CHECK(line->compare(33, 3, "   ") == 0);
  FUZZ_CHECK((*line)[60] != ' ');
  return 0;
}
