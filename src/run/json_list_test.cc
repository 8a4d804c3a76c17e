#include "run/json_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace run {
namespace {

using callerlog::ListLine;

TEST(JsonList, GivesEachColumnOfACallerLineAndTheNameOfADrop) {
  const std::vector<ListLine> lines = {
      {"MAX EXAMPLE              21:47:09   MAPLEVALE QX            2400 BAUD",
       false, ""},
      {"ODA V. SAMPLE  DROPPED CARRIER!!", true, "ODA V. SAMPLE "},
  };
  EXPECT_EQ(
      "{\"node\": \"1\", \"callers\": ["
      "{\"name\": \"MAX EXAMPLE\", \"time\": \"21:47:09\", \"place\": "
      "\"MAPLEVALE QX\", \"speed\": \"2400 BAUD\"}, "
      "{\"name\": \"ODA V. SAMPLE\", \"dropped\": true}]}\n",
      ComposeJsonList("1", lines));
  EXPECT_EQ("{\"node\": \"2\", \"callers\": []}\n", ComposeJsonList("2", {}));
}

TEST(JsonList, WritesTheBoardsBytesAsUtf8AndEscapesWhatJsonMust) {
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
      {std::string("a\0b\x1b\x7f", 5), "a\\u0000b\\u001b\xe2\x8c\x82"},
  };
  for (const Case& c : kCases) {
    std::string line = c.name;
    line.resize(25, ' ');
    line += "10:00:00   TOWN                    300 BAUD";
    const std::string json =
        ComposeJsonList("1", std::vector<ListLine>{{line, false, ""}});
    EXPECT_NE(std::string::npos,
              json.find("{\"name\": \"" + c.json + "\", \"time\""))
        << json;
  }
}

TEST(JsonList, AShortLineGivesEmptyColumns) {
  const std::string json =
      ComposeJsonList("1", std::vector<ListLine>{{"SHORT", false, ""}});
  EXPECT_NE(std::string::npos,
            json.find("{\"name\": \"SHORT\", \"time\": \"\", \"place\": \"\", "
                      "\"speed\": \"\"}"))
      << json;
}

}  // namespace
}  // namespace run
