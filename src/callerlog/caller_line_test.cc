#include "callerlog/caller_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "callerlog/caller_list.h"
#include "failure/failure_for_tests.h"
#include "failure/position.h"

namespace callerlog {
namespace {

constexpr int kRecordSize = 64;

// A record of spaces with texts laid in at 1-based positions, the way the
// board writes them.
struct Piece {
  int position;
  std::string_view text;
};
// Pieces are laid in order, so a later one overwrites an earlier one where they overlap. A piece
// must end by position 64, or replace() would lengthen the record past its size.
std::string RecordOf(std::initializer_list<Piece> pieces) {
  std::string record(kRecordSize, ' ');
  for (const Piece& piece : pieces) {
    record.replace(piece.position - 1, piece.text.size(), piece.text);
  }
  return record;
}

// A logon text that runs on into the record below; both are padded with
// spaces to their full 64 bytes.
std::string Records(std::string_view logon_text) {
  std::string joined(logon_text);
  joined.resize(2 * kRecordSize, ' ');
  return joined;
}

// The same, with a record below made of zero bytes, as where the log ends.
std::string OverZeroBytes(std::string_view logon_text) {
  std::string joined(logon_text);
  // Pads to one record before the zero bytes go on, so the text must fit in 64 bytes: a longer one
  // would lose its end here instead of running on as in Records.
  joined.resize(kRecordSize, ' ');
  joined.append(kRecordSize, '\0');
  return joined;
}

// The speed starts at offset 60 = 25 (name) + 8 (time) + 3 (gap) + 24 (place). The time must be
// exactly 8 characters, or the place would not start at offset 36. resize() silently cuts a name
// or place that is too long, so such logons are expected as failures, not as lines.
std::string Columns(std::string_view name, std::string_view time,
                    std::string_view place, std::string_view speed) {
  std::string line(name);
  line.resize(25, ' ');
  line.append(time).append("   ").append(place);
  line.resize(60, ' ');
  return line.append(speed);
}

// The caller line of a logon and the record below it, or nothing when the
// logon is declined.
std::optional<std::string> Line(std::string_view logon,
                                std::string_view below) {
  const std::optional<CallerFields> fields = ParseCallerFields(logon, below);
  if (!fields) return std::nullopt;
  return LayOutCallerLine(*fields);
}

std::optional<std::string> Build(const std::string& joined) {
  return Line(std::string_view(joined).substr(0, kRecordSize),
              std::string_view(joined).substr(kRecordSize));
}

TEST(CallerLine, BuildsFirstWorkedExample) {
  const std::string logon = RecordOf({{1, "MAX EXAMPLE"},
                                      {13, "on at"},
                                      {19, "21:47:09"},
                                      {28, "from"},
                                      {33, "MAPLEVALE QX"},
                                      {45, ",  "},
                                      {48, "2400"},
                                      {53, "BAUD"},
                                      {57, ",N"}});
  const std::string below = RecordOf({});

  const std::optional<CallerFields> fields = ParseCallerFields(logon, below);

  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ("MAX EXAMPLE ", fields->name);
  EXPECT_EQ("21:47:09", fields->time);
  EXPECT_EQ("MAPLEVALE QX", fields->place);
  EXPECT_EQ("2400 BAUD", fields->speed);
  const std::string line = LayOutCallerLine(*fields);
  EXPECT_EQ(
      "MAX EXAMPLE              21:47:09   MAPLEVALE QX            2400 BAUD",
      line);
  EXPECT_EQ(69u, line.size());
}

// The comma inside "HILLCREST, ZZ" has only one space after it and so does not end the place; the
// one at position 48 is followed by spaces and does. The speed lies wholly in the record below,
// and its ",R" shows as " MNP", which makes the length 60 + 13 = 73.
TEST(CallerLine, BuildsSecondWorkedExampleWithSpeedFromRecordBelow) {
  const std::string logon = RecordOf({{1, "ODA V. SAMPLE"},
                                      {15, "on at"},
                                      {21, "08:02:55"},
                                      {30, "from"},
                                      {35, "HILLCREST, ZZ"},
                                      {48, ","}});
  const std::string below = RecordOf({{3, "9600"}, {8, "BAUD"}, {12, ",R"}});

  const std::optional<std::string> line = Line(logon, below);

  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(
      "ODA V. SAMPLE            08:02:55   HILLCREST, ZZ           9600 BAUD "
      "MNP",
      *line);
  EXPECT_EQ(73u, line->size());
}

TEST(CallerLine, TheSpeedsNumberIsTheDigitsBeforeBaud) {
  struct Case {
    const char* speed;
    std::optional<int> bps;
  };
  const Case kCases[] = {
      {"2400 BAUD", 2400},   {"19200 BAUD MNP", 19200},
      {"15200 BAUD", 15200}, {"300 BAUD", 300},
      {"2400 BA MNP", {}},   {"EANNE BAUD MNP", {}},
      {"BAUD", {}},          {"X9600 BAUD", 9600},
      {"1440BAUD", 1440},    {"14400BAUD MNP", 14400},
      {" BAUD", {}},         {"96  BAUD", {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.bps, BitsPerSecond(c.speed)) << c.speed;
  }
}

// The speed as the fields carry it for every view: its number and whether
// the suffix made it error-corrected, digits touching "BAUD" or not.
TEST(CallerLine, TheFieldsCarryTheSpeedsNumberAndMnp) {
  struct Case {
    std::string below;  // the speed's record, below the logon
    std::string speed;
    std::optional<int> bps;
    bool is_error_corrected;
  };
  const Case kCases[] = {
      {RecordOf({{3, "2400"}, {8, "BAUD"}, {12, ",N"}}), "2400 BAUD", 2400,
       false},
      {RecordOf({{3, "1440BAUD,N"}}), "1440BAUD", 1440, false},
      {RecordOf({{2, "14400BAUD,R"}}), "14400BAUD MNP", 14400, true},
      {RecordOf({{3, "9600"}, {8, "BAUD"}, {12, ",R"}}), "9600 BAUD MNP", 9600,
       true},
  };
  const std::string logon = RecordOf({{1, "AL"},
                                      {4, "on at"},
                                      {10, "08:02:55"},
                                      {19, "from"},
                                      {24, "TOWN"},
                                      {28, ","}});
  for (const Case& c : kCases) {
    const std::optional<CallerFields> fields =
        ParseCallerFields(logon, c.below);
    ASSERT_TRUE(fields.has_value()) << c.speed;
    EXPECT_EQ(c.speed, fields->speed);
    EXPECT_EQ(c.bps, fields->bps) << c.speed;
    EXPECT_EQ(c.is_error_corrected, fields->is_error_corrected) << c.speed;
  }
}

// A type of its own, so that a declined logon cannot be mistaken for an empty line or for a
// failure.
struct Declined {};
// What a logon gives: a line, a declined logon, or the end of the run with
// error 5 at a place.
using Outcome = std::variant<std::string, Declined, Position>;

struct Case {
  std::string_view label;
  // Owns its bytes, because the helpers return temporaries; the label can be a view, as it is
  // given string literals.
  std::string joined;  // the logon record and the record below, 128 bytes
  Outcome want;
};

// Positions count from 1; N is the length of the text without trailing spaces. The expected values
// fit a search for "from" that runs from the marker up to N - 15, with the time starting 9 before
// the stop and the place 5 after it. For "From", N is 46: the search stops at 32, the time starts
// at 23 (the "m") and the place at 37, a digit, so it is empty. A marker already past N - 15 is
// itself the stop: 12 in "JOHN SYSOP on at 300 BAUD", so the time starts at 3.
TEST(CallerLine, LaysOutOrDeclinesOrFailsEachLogon) {
  // The speed reaches back six characters from the first "BAUD" and drops leading spaces, so
  // "115200 BAUD" comes out as "15200 BAUD". In "JEANNE BAUDELAIRE" it is "EANNE BAUD", and as the
  // next two characters are "EL" and not ",N", " MNP" follows. At position 6 there is no room for
  // six characters, and the run ends although a later "BAUD" would do.
  const Case kCases[] = {
      // Only spaces are cut: over zero bytes the two characters after a
      // final "BAUD" are its trailing spaces; over spaces they are "UD".
      {"BAUD at the end over zero bytes",
       OverZeroBytes("MAX on at 21:47:09 from MAPLEVALE QX,  2400 BAUD"),
       Columns("MAX ", "21:47:09", "MAPLEVALE QX", "2400 BAUD MNP")},
      {"BAUD at the very end over spaces",
       Records("MAX on at 21:47:09 from MAPLEVALE QX,  2400 BAUD"),
       Columns("MAX ", "21:47:09", "MAPLEVALE QX", "2400 BA MNP")},

      {"marker at position 1", Records("on at 21:47:09 from OAK,  2400 BAUD,N"),
       Columns("", "21:47:09", "OAK", "2400 BAUD")},
      {"name of 25 characters",
       Records(
           "ABCDEFGHIJKLMNOPQRSTUVWX on at 21:47:09 from OAK,  2400 BAUD,N"),
       Columns("ABCDEFGHIJKLMNOPQRSTUVWX ", "21:47:09", "OAK", "2400 BAUD")},
      {"name of 26 characters",
       Records(
           "ABCDEFGHIJKLMNOPQRSTUVWXY on at 21:47:09 from OAK,  2400 BAUD,N"),
       Position::kLineNameFill},

      {"declined name",
       Records("NAME UNAVAILABLE on at 21:47:09 from OAK,  "
               "2400 BAUD,N"),
       Declined{}},
      {"declined name with text around it",
       Records("(NAME UNAVAILABLE) on at 21:47:09 from OAK,  2400 BAUD,N"),
       Declined{}},
      {"declined name that would fail every later step",
       Records("SYSOP NAME UNAVAILABLE AT ALL on at 21:47:09"), Declined{}},
      {"declining looks at the name only",
       Records("MAX on at 21:47:09 from NAME UNAVAILABLE,  2400 BAUD,N"),
       Columns("MAX ", "21:47:09", "NAME UNAVAILABLE", "2400 BAUD")},
      {"other capitals are not declined",
       Records("Name Unavailable on at 21:47:09 from OAK,  2400 BAUD,N"),
       Columns("Name Unavailable ", "21:47:09", "OAK", "2400 BAUD")},

      // Without "from" the time is cut from N - 23 and the place scan
      // begins at N - 10.
      {"From is not found",
       Records("MAX on at 21:47:09 From OAKDALE, QX 300 BAUD,N"),
       Columns("MAX ", "m OAKDAL", "", "X 300 BAUD")},
      {"FROM is not found",
       Records("MAX on at 21:47:09 FROM OAKDALE, QX 300 BAUD,N"),
       Columns("MAX ", "M OAKDAL", "", "X 300 BAUD")},
      {"from inside the name is not used",
       Records("BOB from OSLO on at 21:47:09 from OAK,  2400 BAUD,N"),
       Columns("BOB from OSLO ", "21:47:09", "OAK", "2400 BAUD")},
      {"from at N - 15 is found, and a digit after it gives no place",
       Records("MAX on at 21:47:09 from 2400 BAUD,N"),
       Columns("MAX ", "21:47:09", "", "2400 BAUD")},
      {"from at N - 14 is not found and ends the search there",
       Records("MAX on at 21:47:09 from 300 BAUD,N"),
       Columns("MAX ", "21:47:09", "", "m 300 BAUD")},
      {"from at N - 13 is not found",
       Records("MAX on at 21:47:09 from 30 BAUD,N"),
       Columns("MAX ", " 21:47:0", " ", "om 30 BAUD")},
      {"marker too near the end for any try",
       Records("JOHN SYSOP on at 300 BAUD"),
       Columns("JOHN SYSOP ", "HN SYSOP", " ", "t 300 BA MNP")},

      {"place starting with 0",
       Records("MAX on at 21:47:09 from 0AKDALE,  2400 BAUD,N"),
       Columns("MAX ", "21:47:09", "0AKDALE", "2400 BAUD")},
      {"place of 24 characters",
       Records(
           "MAX on at 21:47:09 from ABCDEFGHIJKLMNOPQRSTUVWX,  2400 BAUD,N"),
       Columns("MAX ", "21:47:09", "ABCDEFGHIJKLMNOPQRSTUVWX", "2400 BAUD")},
      {"place of 25 characters",
       Records(
           "MAX on at 21:47:09 from ABCDEFGHIJKLMNOPQRSTUVWXY,  2400 BAUD,N"),
       Position::kLinePlaceFill},
      {"place running on into the record below",
       Records("MAX on at 21:47:09 from A PLACE WITH NO END AT ALL"
               "                          2400 BAUD,N"),
       Position::kLinePlaceFill},

      {"3-digit speed", Records("MAX on at 21:47:09 from OAK,  300 BAUD,N"),
       Columns("MAX ", "21:47:09", "OAK", "300 BAUD")},
      {"5-digit speed", Records("MAX on at 21:47:09 from OAK,  19200 BAUD,N"),
       Columns("MAX ", "21:47:09", "OAK", "19200 BAUD")},
      {"6-digit speed", Records("MAX on at 21:47:09 from OAK,  115200 BAUD,N"),
       Columns("MAX ", "21:47:09", "OAK", "15200 BAUD")},
      {"R suffix", Records("MAX on at 21:47:09 from OAK,  2400 BAUD,R"),
       Columns("MAX ", "21:47:09", "OAK", "2400 BAUD MNP")},
      {"BAUD inside the name is used first",
       Records("JEANNE BAUDELAIRE on at 21:47:09 from PARIS,  2400 BAUD,N"),
       Columns("JEANNE BAUDELAIRE ", "21:47:09", "PARIS", "EANNE BAUD MNP")},
      {"BAUD at position 7",
       Records("JEANS BAUDIN on at 21:47:09 from PARIS,  2400 BAUD,N"),
       Columns("JEANS BAUDIN ", "21:47:09", "PARIS", "JEANS BAUD MNP")},

      {"no marker at all", Records("MAX from OAK,  2400 BAUD,N"),
       Position::kLineName},
      {"from at position 9",
       Records("X on at from OAKDALE FAR AWAY,  2400 BAUD,N"),
       Position::kLineTime},
      {"no try and marker at position 1", Records("on at 2400 BAUD"),
       Position::kLineTime},
      {"no from and N of 23", Records("on at 11:00:0 2400 BAUD"),
       Position::kLineTime},
      {"digit right after from", Records("MAX on at 21:47:09 from19200 BAUD,N"),
       Position::kLinePlace},
      {"comma and two spaces right after from",
       Records("MAX on at 21:47:09 from,  OAK 2400 BAUD,N"),
       Position::kLinePlace},
      {"no BAUD", Records("MAX on at 21:47:09 from OAK,  2400 baud,N"),
       Position::kLineSpeed},
      {"BAUD at position 6",
       Records("JEAN BAUDIN on at 21:47:09 from PARIS,  2400 BAUD,N"),
       Position::kLineSpeed},
  };

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(static_cast<size_t>(2 * kRecordSize), c.joined.size());
    // Declared outside the lambda so that the result outlives it. It stays empty both after a
    // failure and for a declined logon, so the failure has to be checked first.
    std::optional<std::string> line;
    const std::optional<RunFailure> failure =
        FailureOf([&] { line = Build(c.joined); });

    if (const Position* where = std::get_if<Position>(&c.want)) {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(5, failure->error_number);
      EXPECT_EQ(static_cast<int>(*where), failure->program_position);
      continue;
    }
    // The streamed message is evaluated only when the assertion fails, which is just when
    // `failure` holds a value to read.
    ASSERT_FALSE(failure.has_value()) << "error " << failure->error_number
                                      << " at " << failure->program_position;
    if (const std::string* want = std::get_if<std::string>(&c.want)) {
      ASSERT_TRUE(line.has_value());
      EXPECT_EQ(*want, *line);
    } else {
      EXPECT_FALSE(line.has_value()) << *line;
    }
  }
}

TEST(CallerLine, SaysWhichRuleOfTheLayoutALogonBroke) {
  struct Case {
    std::string joined;
    Position where;
    std::string rule;
  };
  const Case kCases[] = {
      {Records("ABCDEFGHIJKLMNOPQRSTUVWXY on at 21:47:09 from OAK,  2400 "
               "BAUD,N"),
       Position::kLineNameFill,
       "the name, with the space before \"on at\", is 26 characters long "
       "(25 at most)"},
      {Records("X on at from OAKDALE FAR AWAY,  2400 BAUD,N"),
       Position::kLineTime, "\"from\" comes too near the start"},
      {Records("MAX on at 21:47:09 from19200 BAUD,N"), Position::kLinePlace,
       "a digit directly follows \"from\""},
      {Records("MAX on at 21:47:09 from,  OAK 2400 BAUD,N"),
       Position::kLinePlace, "a comma and two spaces directly follow \"from\""},
      {Records("MAX on at 21:47:09 from ABCDEFGHIJKLMNOPQRSTUVWXY,  2400 "
               "BAUD,N"),
       Position::kLinePlaceFill,
       "the place is 25 characters long (24 at most)"},
      {Records("MAX on at 21:47:09 from OAK,  2400 baud,N"),
       Position::kLineSpeed, "no \"BAUD\" after the sixth character"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rule);
    const std::string_view logon =
        std::string_view(c.joined).substr(0, kRecordSize);
    const std::string_view below =
        std::string_view(c.joined).substr(kRecordSize);
    // The failure carries the rule it ends the run for, and the record.
    BrokenRecord at;
    at.record = 7;
    at.last_record = 9;
    const std::optional<RunFailure> failure =
        FailureOf([&] { ParseCallerFields(logon, below, at); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(static_cast<int>(c.where), failure->program_position);
    const BrokenRecord& rule = failure->detail.record;
    EXPECT_EQ(7, rule.record);
    EXPECT_EQ(9, rule.last_record);
    std::ostringstream words;
    words << rule.rule;
    if (rule.length != 0) {
      words << " " << rule.length << " characters long (" << rule.most
            << " at most)";
    }
    EXPECT_EQ(c.rule, words.str());
  }
}

TEST(MaskControlBytes, MasksEveryControlByteAndDeleteAndNothingElse) {
  // A caller's name may carry the escape of a terminal sequence: no byte
  // below a space, nor DEL, reaches a reader's screen.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string text(1, static_cast<char>(byte));
    const bool is_control = byte < 0x20 || byte == 0x7F;
    EXPECT_EQ(is_control ? "?" : text, MaskControlBytes("A" + text).substr(1));
  }
}

}  // namespace
}  // namespace callerlog
