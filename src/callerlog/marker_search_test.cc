#include "callerlog/marker_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "callerlog/caller_log.h"

namespace callerlog {
namespace {

using Search = std::int64_t (*)(std::string_view);

// Every search this processor can run, by name: each must give the same
// answers.
std::vector<std::pair<std::string, Search>> Searches() {
  std::vector<std::pair<std::string, Search>> searches = {
      {"chosen", FindLastLogonRecord}, {"narrow", FindLastLogonRecordNarrow}};
  if (HasWideSearch()) searches.emplace_back("wide", FindLastLogonRecordWide);
  if (HasWidestSearch()) {
    searches.emplace_back("widest", FindLastLogonRecordWidest);
  }
  return searches;
}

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
  // Records are sifted in groups, and those below the lowest group one by
  // one: every record of logs from 1 to 9 records, at every start.
  for (const auto& [name, search] : Searches()) {
    for (int records = 1; records <= 9; ++records) {
      for (int index = 0; index < records; ++index) {
        for (int at = 0; at + 5 <= kRecordSize; ++at) {
          EXPECT_EQ(index, search(Records(records, index, at, "on at")))
              << name << ": record " << index << " of " << records << ", at "
              << at;
        }
      }
    }
  }
}

TEST(MarkerSearch, IgnoresAMarkerSplitOverTwoRecordsAndNearMisses) {
  for (const auto& [name, search] : Searches()) {
    // Split within a group, across two groups and across the lowest group
    // and the records below it.
    for (const int records : {4, 8, 9}) {
      for (int index = 0; index + 1 < records; ++index) {
        for (int at = kRecordSize - 4; at < kRecordSize; ++at) {
          EXPECT_EQ(-1, search(Records(records, index, at, "on at")))
              << name << ": record " << index << " of " << records << ", at "
              << at;
        }
      }
    }
    for (const std::string_view text :
         {"On at", "on At", "on_at", "onat", "on  at", "o  t", "on a"}) {
      EXPECT_EQ(-1, search(Records(4, 1, 10, text))) << name << ": " << text;
    }
    // The first and last byte in place, the middle wrong: checked whole.
    EXPECT_EQ(-1, search(Records(4, 1, 10, "oxxxt"))) << name;
    EXPECT_EQ(-1, search("")) << name;
  }
}

TEST(MarkerSearch, FindsTheLastOfManyMarkedRecords) {
  std::string bytes = Records(100, 0, 0, "on at");
  for (const int index : {5, 17, 63, 64, 80}) {
    bytes.replace(static_cast<std::size_t>(index * kRecordSize + 30), 5,
                  "on at");
  }
  // A group whose sieve passes on a split marker, above a marked record.
  bytes.replace(static_cast<std::size_t>(91 * kRecordSize + 61), 5, "on at");
  const std::string_view all(bytes);
  for (const auto& [name, search] : Searches()) {
    EXPECT_EQ(80, search(all)) << name;
    EXPECT_EQ(64, search(all.substr(0, 80 * kRecordSize))) << name;
    EXPECT_EQ(17, search(all.substr(0, 63 * kRecordSize))) << name;
    EXPECT_EQ(0, search(all.substr(0, 5 * kRecordSize))) << name;
  }
}

}  // namespace
}  // namespace callerlog
