#include "run/json_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace run {
namespace {

using callerlog::CallerList;
using callerlog::ListEntry;

constexpr std::int64_t kNow = 1798143457;  // 2026-12-24T20:17:37Z

const BoardTexts kTexts{"Harbour BBS", "Call 555-0100", "", "", {}};

ListEntry Caller(std::string name, std::string time, std::string place,
                 std::string speed) {
  ListEntry entry;
  const std::optional<int> bps = callerlog::BitsPerSecond(speed);
  const bool is_error_corrected = speed.ends_with(" MNP");
  entry.caller = {std::move(name),
                  std::move(time),
                  std::move(place),
                  std::move(speed),
                  bps,
                  is_error_corrected};
  return entry;
}

// Fills no caller field: a dropped entry's time, place and speed must come out as null, not as
// empty strings.
ListEntry Drop(std::string name) {
  ListEntry entry;
  entry.is_dropped_carrier = true;
  entry.dropped_name = std::move(name);
  return entry;
}

TEST(JsonList, GivesEveryEntryTheSameKeys) {
  CallerList list;
  list.entries = {
      Caller("MAX EXAMPLE ", "21:47:09", "MAPLEVALE QX", "2400 BAUD"),
      Drop("ODA V. SAMPLE "),
      Caller("AL ", "01:02:03", "TOWN ", "9600 BAUD MNP")};
  EXPECT_EQ(
      "{\"version\": 1, \"node\": \"1\", \"generated\": "
      "\"2026-12-24T20:17:37Z\", \"board\": {\"credit\": \"Harbour BBS\", "
      "\"contact\": \"Call 555-0100\"}, \"callers\": ["
      "{\"name\": \"MAX EXAMPLE\", \"time\": \"21:47:09\", \"place\": "
      "\"MAPLEVALE QX\", \"speed\": \"2400 BAUD\", \"bps\": 2400, \"mnp\": "
      "false, \"dropped\": false}, "
      "{\"name\": \"ODA V. SAMPLE\", \"time\": null, \"place\": null, "
      "\"speed\": null, \"bps\": null, \"mnp\": null, \"dropped\": true}, "
      "{\"name\": \"AL\", \"time\": \"01:02:03\", \"place\": \"TOWN\", "
      "\"speed\": \"9600 BAUD MNP\", \"bps\": 9600, \"mnp\": true, "
      "\"dropped\": false}]}\n",
      ComposeJsonList("1", list, kTexts, kNow));
  // The node number as the run used it, its trailing spaces too; the
  // board's texts byte for byte, an escape sequence's ESC escaped.
  EXPECT_EQ(
      "{\"version\": 1, \"node\": \"2 \", \"generated\": "
      "\"2026-12-24T20:17:37Z\", \"board\": {\"credit\": "
      "\"\\u001b[1mHarbour\\u001b[0m\", \"contact\": \"\"}, \"callers\": "
      "[]}\n",
      ComposeJsonList("2 ", {}, {"\x1b[1mHarbour\x1b[0m", "", "", "", {}},
                      kNow));
}

TEST(JsonList, WritesTheBoardsBytesAsUtf8AsTheDisplayFileHasThem) {
  struct Case {
    std::string name;
    std::string json;
  };
  const Case kCases[] = {
      {"J\x94rg \x81"
       "ber",
       "J\xc3\xb6rg \xc3\xbc"
       "ber"},                                   // PC letters
      {"\xb0\xdb", "\xe2\x96\x91\xe2\x96\x88"},  // graphics
      {"say \"hi\" \\o/", "say \\\"hi\\\" \\\\o/"},
      // Control bytes as the display file shows them.
      {std::string("a\0b\x1b\x7f\r\n", 7), "a?b????"},
  };
  for (const Case& c : kCases) {
    CallerList list;
    list.entries = {Caller(c.name, "10:00:00", "TOWN", "300 BAUD"),
                    Drop(c.name)};
    const std::string json = ComposeJsonList("1", list, kTexts, kNow);
    EXPECT_NE(std::string::npos,
              json.find("{\"name\": \"" + c.json + "\", \"time\": \"1"))
        << json;
    EXPECT_NE(std::string::npos,
              json.find("{\"name\": \"" + c.json + "\", \"time\": null"))
        << json;
  }
}

TEST(JsonList, TheTimeIsIso8601InUtc) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // The last case needs division that rounds down: -1 is day -1 and second 86399 of it, where
  // plain truncation would give day 0 and a negative second.
  const Case kCases[] = {
      {0, "1970-01-01T00:00:00Z"},          {kNow, "2026-12-24T20:17:37Z"},
      {951782400, "2000-02-29T00:00:00Z"},   // a leap day of a 400th year
      {4107542399, "2100-02-28T23:59:59Z"},  // no leap day in 2100
      {-1, "1969-12-31T23:59:59Z"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.text, Iso8601Utc(c.seconds)) << c.seconds;
  }
}

}  // namespace
}  // namespace run
