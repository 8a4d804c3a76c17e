#include "console/console.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "build_texts.h"
#include "failure/failure_for_tests.h"
#include "platform/fakes/recording_terminal.h"

namespace console {
namespace {

constexpr const char* kCredit = build_texts::kConsoleCreditLine;
constexpr const char* kContact = build_texts::kConsoleContactLine;

// A caller's name that would clear the screen, retitle the window, colour
// the text and move the cursor if its bytes reached the terminal raw.
const std::string kHostileName(
    "Eve\x1b[2J\x1b]0;owned\x07\x9b"
    "31m\x90q\x9c\x08\x7f\x0e\x1b[H!");

// The terminal bytes less the console's own sequences: normal attributes,
// cursor positioning and clearing.
std::string WithoutOwnSequences(const std::string& bytes) {
  // Only these exact forms are removed. Any other sequence, such as a colour or a window title,
  // keeps its escape byte and fails the byte check later.
  static const std::regex kOwn(
      "\x1b\\[0m\x1b\\(B\x0f|\x1b\\[([0-9]+;[0-9]+H|H|2J)");
  return std::regex_replace(bytes, kOwn, "");
}

// How often `pattern` matches in `bytes`.
long Count(const std::string& bytes, const char* pattern) {
  // The regex needs a name of its own, because the iterators refer to it for as long as they run.
  const std::regex regex(pattern);
  return std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), regex),
                       std::sregex_iterator());
}

// The code points of UTF-8 text; an invalid sequence gives -1.
std::vector<long> CodePoints(const std::string& utf8) {
  std::vector<long> points;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = utf8[i];
    // Continuation bytes and the leads 0xC0 and 0xC1, which could only begin overlong forms, get
    // length 0 and count as invalid.
    const int length = lead < 0x80    ? 1
                       : lead >= 0xF0 ? 4
                       : lead >= 0xE0 ? 3
                       : lead >= 0xC2 ? 2
                                      : 0;
    // Checked before the loop below, which would otherwise read past the end of a sequence cut
    // short.
    if (length == 0 || i + length > utf8.size()) return {-1};
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2
    // 86 90 gives 2, then 0x86, then 0x2190, the left arrow.
    long point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
      const unsigned char next = utf8[i + k];
      if ((next & 0xC0) != 0x80) return {-1};
      point = point << 6 | (next & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

// The model must still place text and raise error 5 for row 26 when nothing is drawn, so a run
// behaves alike with and without a terminal.
TEST(Console, WithoutATerminalNothingIsSentButTheModelDecides) {
  platform::RecordingTerminal terminal(80, 25, true, /*is_present=*/false);
  Console console(terminal);
  console.ClearScreen();
  console.PrintText("\a");
  console.PrintLineEnd();
  console.ShowBanner(kCredit, kContact);
  console.ShowListLine(5, {"caller one"});
  const auto failure = FailureOf([&] { console.ShowListLine(26, {"late"}); });

  EXPECT_EQ("", terminal.written());
  EXPECT_EQ(0, terminal.bell_count());
  EXPECT_EQ("caller one", console.screen().RowText(5).substr(0, 10));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(5, failure->error_number);
}

// Checks the model and the sent bytes separately, since a fault in drawing would leave the model's
// rows correct.
TEST(Console, BannerTakesRowsOneAndTwo) {
  platform::RecordingTerminal terminal;
  Console console(terminal);
  console.ShowBanner(kCredit, kContact);

  const std::string credit = build_texts::kConsoleCreditLine;
  const std::string contact = build_texts::kConsoleContactLine;
  EXPECT_EQ(credit, console.screen().RowText(1).substr(0, credit.size()));
  EXPECT_EQ(contact, console.screen().RowText(2).substr(0, contact.size()));
  EXPECT_EQ(3, console.screen().row());
  EXPECT_EQ(1, console.screen().column());
  // What the terminal got shows the same.
  EXPECT_NE(std::string::npos, terminal.written().find(credit));
  EXPECT_NE(std::string::npos, terminal.written().find(contact));
}

TEST(Console, AttributesAreSetToNormalOnceBeforeTheFirstClear) {
  platform::RecordingTerminal terminal;
  Console console(terminal);
  console.ShowBanner(kCredit, kContact);
  console.ShowListLine(5, {"Jo Caller"});
  console.ShowBanner(kCredit, kContact);  // clears the terminal again
  console.ShowListLine(5, {"Al Caller"});
  const std::string& sent = terminal.written();

  // Position 0 means that nothing precedes the attribute reset, not even the clear.
  EXPECT_EQ(0u, sent.find("\x1b[0m\x1b(B\x0f\x1b[H\x1b[2J")) << sent;
  EXPECT_EQ(2, Count(sent, "\x1b\\[H\x1b\\[2J")) << sent;
  // The second banner clears again and makes the renderer forget what is shown, yet the attributes
  // must not be sent again.
  EXPECT_EQ(1, Count(sent, "\x1b\\[[0-9;]*m")) << sent;
}

TEST(Console, ListLineGoesToItsRowAndEndsItsLine) {
  struct Case {
    int row;
    int shown_on_row;  // after the line end, which scrolls from rows 24, 25
    int cursor_row;
  };
  // From row 24 the scroll lifts the text to 23 and the cursor ends on 24. Row 25 takes no part in
  // the scroll: its text stays and the cursor goes to 24.
  const Case kCases[] = {
      {5, 5, 6}, {6, 6, 7}, {23, 23, 24}, {24, 23, 24}, {25, 25, 24}};
  for (const Case& c : kCases) {
    platform::RecordingTerminal terminal;
    Console console(terminal);
    console.ShowBanner(kCredit, kContact);
    console.ShowListLine(c.row, {"Jo Caller", " dropped carrier"});
    EXPECT_EQ("Jo Caller dropped carrier",
              console.screen().RowText(c.shown_on_row).substr(0, 25))
        << "row " << c.row;
    EXPECT_EQ(c.cursor_row, console.screen().row()) << "row " << c.row;
    EXPECT_EQ(1, console.screen().column()) << "row " << c.row;
  }
}

TEST(Console, ListLineBelowTheScreenShowsNothing) {
  platform::RecordingTerminal terminal;
  Console console(terminal);
  console.ShowBanner(kCredit, kContact);
  // Copied before the failing call, so that the later comparison shows whether the call sent
  // anything.
  const std::string sent = terminal.written();
  const std::string row_three = console.screen().RowText(3);

  const auto failure =
      FailureOf([&] { console.ShowListLine(26, {"one too many"}); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(5, failure->error_number);
  // ShowListLine hands this position to MoveCursor, which fails before any piece is printed.
  EXPECT_EQ(static_cast<int>(Position::kListPosition),
            failure->program_position);
  EXPECT_EQ(sent, terminal.written());
  EXPECT_EQ(row_three, console.screen().RowText(3));
  EXPECT_EQ(3, console.screen().row());
}

TEST(Console, BellInDataSoundsAndIsNotShown) {
  platform::RecordingTerminal terminal;
  Console console(terminal);
  console.ShowBanner(kCredit, kContact);
  // The escape is \a alone and the b after it is text. The second bell is a piece by itself.
  console.ShowListLine(5, {"Bo\ab", "\a"});

  EXPECT_EQ(2, terminal.bell_count());
  // Bells go through StartBell, so the byte must not turn up among the written ones too.
  EXPECT_EQ(std::string::npos, terminal.written().find('\a'));
  EXPECT_EQ("Bob ", console.screen().RowText(5).substr(0, 4));
}

// Runs for both encodings, because the glyphs standing in for control bytes differ: UTF-8 shows an
// arrow for escape where plain ASCII shows a question mark.
TEST(Console, DataNeverReachesTheTerminalAsControlCodes) {
  for (const bool is_utf8 : {true, false}) {
    platform::RecordingTerminal terminal(80, 25, is_utf8);
    Console console(terminal);
    console.ShowBanner(kCredit, kContact);
    console.ShowListLine(5, {kHostileName});
    // The zero byte is built by count because a literal passed as a C string would end at it. The
    // c stands apart since it is a hex digit and would join the escape.
    console.ShowListLine(6, {std::string(1, '\0') + "\x1b" + "c"});
    const std::string rest = WithoutOwnSequences(terminal.written());

    // Bytes from 0x80 up pass here, as UTF-8 glyphs need them; the code points are judged below.
    for (unsigned char byte : rest) {
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F)
          << "byte " << int{byte} << ", utf8 " << is_utf8;
      if (!is_utf8) {
        EXPECT_LT(byte, 0x7F) << "byte " << int{byte};
      }
    }
    // Catches DEL and the control codes U+0080 to U+009F, which in UTF-8 are made of bytes that
    // the loop above accepts. Invalid UTF-8 fails too, through the -1.
    for (long point : CodePoints(rest)) {
      EXPECT_FALSE(point < 0 || (point >= 0x7F && point <= 0x9F))
          << "code point " << point << ", utf8 " << is_utf8;
    }
    // The name's bytes stand in the cells as they are, but for the bell,
    // which only sounds, and are shown as glyphs.
    std::string stored = kHostileName;
    std::erase(stored, '\a');
    EXPECT_EQ(stored, console.screen().RowText(5).substr(0, stored.size()));
    // A clear sent raw from the name would have been stripped with the console's own, so its glyph
    // form must be found here.
    EXPECT_NE(std::string::npos,
              rest.find(is_utf8 ? "Eve←[2J←]0;owned" : "Eve?[2J?]0;owned"))
        << "utf8 " << is_utf8;
    // The bell inside the title sequence still sounds.
    EXPECT_EQ(1, terminal.bell_count());
  }
}

TEST(Console, WidthFollowsTheTerminal) {
  struct Case {
    int columns;
    bool is_present;
    int width;
  };
  // 79 and 40 are the ends of the narrow range, and 39 just below it falls back to 80. The absent
  // terminal reports 60, which would give 40 if it were present.
  const Case kCases[] = {{80, true, 80}, {132, true, 80}, {79, true, 40},
                         {40, true, 40}, {39, true, 80},  {0, true, 80},
                         {60, false, 80}};
  for (const Case& c : kCases) {
    platform::RecordingTerminal terminal(c.columns, 25, true, c.is_present);
    Console console(terminal);
    EXPECT_EQ(c.width, console.screen().width())
        << c.columns << " columns, present " << c.is_present;
  }
}

}  // namespace
}  // namespace console
