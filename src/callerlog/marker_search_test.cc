#include "callerlog/marker_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "callerlog/caller_log.h"

namespace callerlog {
namespace {

// `records` records of event text, `text` put at `at` bytes into record
// `index` (from 0); it may run on into the next record.
std::string Records(int records, int index, int at, std::string_view text) {
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    std::string record = "*** Node 1 event, " + std::to_string(i);
    record.resize(kRecordSize, ' ');
    bytes += record;
  }
  bytes.replace(static_cast<std::size_t>(index * kRecordSize + at), text.size(),
                text);
  return bytes;
}

TEST(MarkerSearch, FindsTheMarkerAtEveryPlaceWhollyInsideARecord) {
  for (int at = 0; at + 5 <= kRecordSize; ++at) {
    EXPECT_EQ(2, FindLastLogonRecord(Records(4, 2, at, "on at")))
        << "at " << at;
    // The last record, whose end is the end of the bytes searched.
    EXPECT_EQ(3, FindLastLogonRecord(Records(4, 3, at, "on at")))
        << "at " << at << " of the last record";
  }
}

TEST(MarkerSearch, IgnoresAMarkerSplitOverTwoRecordsAndNearMisses) {
  for (int at = kRecordSize - 4; at < kRecordSize; ++at) {
    EXPECT_EQ(-1, FindLastLogonRecord(Records(4, 1, at, "on at")))
        << "at " << at;
  }
  for (const std::string_view text :
       {"On at", "on At", "on_at", "onat", "on  at", "o  t", "on a"}) {
    EXPECT_EQ(-1, FindLastLogonRecord(Records(4, 1, 10, text))) << text;
  }
  // The first and last byte in place, the middle wrong: checked whole.
  EXPECT_EQ(-1, FindLastLogonRecord(Records(4, 1, 10, "oxxxt")));
  EXPECT_EQ(-1, FindLastLogonRecord(""));
}

TEST(MarkerSearch, FindsTheLastOfManyMarkedRecords) {
  std::string bytes = Records(100, 0, 0, "on at");
  for (const int index : {5, 17, 63, 64, 80}) {
    bytes.replace(static_cast<std::size_t>(index * kRecordSize + 30), 5,
                  "on at");
  }
  EXPECT_EQ(80, FindLastLogonRecord(bytes));
  EXPECT_EQ(64, FindLastLogonRecord(
                    std::string_view(bytes).substr(0, 80 * kRecordSize)));
  EXPECT_EQ(0, FindLastLogonRecord(
                   std::string_view(bytes).substr(0, 5 * kRecordSize)));
}

}  // namespace
}  // namespace callerlog
