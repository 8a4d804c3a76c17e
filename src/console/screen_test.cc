/*
 * Drives a Screen through prints, line ends and cursor moves, then checks the rows, the cursor,
 * the held-back scroll and the bells it leaves. Most cases are table rows: RunScenario builds a
 * fresh Screen of the scenario's width, runs its action and hands the result to ExpectScreen, so
 * no case depends on another. The tests towards the end work on a Screen directly, because they
 * look at single control codes, stored attributes or rejected moves.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "failure/failure_for_tests.h"

namespace console {
namespace {

// MoveCursor uses the position only to report a rejected target, so one value serves every call
// here; the error test checks that it comes back in the failure.
constexpr Position kHere = Position::kListPosition;

// What a scenario leaves on the screen: the rows that are not blank, the
// cursor and the held-back scroll.
struct Expected {
  // Keyed by row, counted from 1, with trailing blanks left out. A row without an entry must be
  // blank, so stray output anywhere fails the scenario.
  std::map<int, std::string> rows;
  int row;
  int column;
  bool wrap_pending = false;
  int bells = 0;
};

struct Scenario {
  const char* name;
  std::function<void(Screen&)> act;
  Expected want;
  int width = 80;
};

// The length matters to cursor checks: "caller 21" has nine bytes, so printing it from column 1
// leaves the cursor in column 10.
std::string Line(int number) { return "caller " + std::to_string(number); }

// Leaves rows 1 and 2 filled and the cursor at row 3, column 1.
void Banner(Screen& screen) {
  screen.ClearScreen();
  screen.PrintText("credit");
  screen.PrintLineEnd();
  screen.PrintText("contact");
  screen.PrintLineEnd();
}

// The banner, then `count` list lines at row 5 + the lines shown so far.
void List(Screen& screen, int count) {
  Banner(screen);
  for (int shown = 0; shown < count; ++shown) {
    screen.MoveCursor(5 + shown, 1, kHere);
    screen.PrintText(Line(shown + 1));
    screen.PrintLineEnd();
  }
}

// Line `first` lands on `first_row` and the others follow without gaps: ListRows(4, 1, 20) fills
// rows 4 to 23.
std::map<int, std::string> ListRows(int first_row, int first, int last) {
  std::map<int, std::string> rows;
  for (int number = first; number <= last; ++number) {
    rows[first_row + number - first] = Line(number);
  }
  return rows;
}

std::map<int, std::string> With(std::map<int, std::string> rows,
                                std::map<int, std::string> more) {
  // When both maps have the same row, merge keeps the entry of `rows`, so the second argument can
  // add rows but not replace them.
  rows.merge(more);
  return rows;
}

void ExpectScreen(const Screen& screen, const Expected& want,
                  const std::string& name) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string text = want.rows.count(row) ? want.rows.at(row) : "";
    // RowText returns the full width, so the expected text is padded to it. An expected text
    // longer than the width would be cut here and its tail never compared.
    text.resize(screen.width(), ' ');
    EXPECT_EQ(text, screen.RowText(row)) << name << ", row " << row;
  }
  EXPECT_EQ(want.row, screen.row()) << name;
  EXPECT_EQ(want.column, screen.column()) << name;
  EXPECT_EQ(want.wrap_pending, screen.wrap_pending()) << name;
  EXPECT_EQ(want.bells, screen.bell_count()) << name;
}

void RunScenario(const Scenario& scenario) {
  Screen screen(scenario.width);
  scenario.act(screen);
  ExpectScreen(screen, scenario.want, scenario.name);
}

// These are at namespace scope so that the captureless lambdas in the tables can use them. The
// change of letter in k100 shows exactly where the text wraps.
const std::string k80(80, 'x');
const std::string k100 = std::string(80, 'a') + std::string(20, 'b');

TEST(Screen, ScreensOfTheRun) {
  const Scenario kScenarios[] = {
      {"usage screen",
       [](Screen& s) {
         s.ClearScreen();
         // A bell takes no cell and moves nothing, so the line end after it leaves row 1 blank and
         // the first message starts on row 2.
         s.PrintText("\a");
         s.PrintLineEnd();
         s.PrintText(
             "You MUST Include your NODE Number in the command line!!!");
         s.PrintLineEnd();
         s.PrintLineEnd();
         s.PrintText("I.E.  TOLV0425 1 ");
         s.PrintLineEnd();
       },
       {{{2, "You MUST Include your NODE Number in the command line!!!"},
         {4, "I.E.  TOLV0425 1 "}},
        5,
        1,
        false,
        1}},
      {"19 list lines never scroll",
       [](Screen& s) { List(s, 19); },
       {With({{1, "credit"}, {2, "contact"}}, ListRows(5, 1, 19)), 24, 1}},
      {"the 20th list line's line end scrolls",
       [](Screen& s) { List(s, 20); },
       {With({{1, "contact"}}, ListRows(4, 1, 20)), 24, 1}},
      {"21 list lines: the 21st on row 25, outside the window",
       [](Screen& s) { List(s, 21); },
       {With(ListRows(3, 1, 20), {{25, Line(21)}}), 24, 1}},
      {"the 21st list line before its line end",
       [](Screen& s) {
         List(s, 20);
         s.MoveCursor(25, 1, kHere);
         s.PrintText(Line(21));
       },
       {With({{1, "contact"}}, With(ListRows(4, 1, 20), {{25, Line(21)}})), 25,
        10}},
  };
  for (const Scenario& scenario : kScenarios) RunScenario(scenario);
}

TEST(Screen, WrapAndFitRule) {
  const Scenario kScenarios[] = {
      {"80 characters at row 10 leave an empty row under them",
       [](Screen& s) {
         s.MoveCursor(10, 1, kHere);
         // Above row 24 the wrap is immediate: the 80th byte already moves the cursor to row 11,
         // and the line end then moves it on to row 12.
         s.PrintText(k80);
         s.PrintLineEnd();
       },
       {{{10, k80}}, 12, 1}},
      {"80 characters at row 24 hold the scroll back",
       [](Screen& s) {
         s.MoveCursor(24, 1, kHere);
         s.PrintText(k80);
       },
       {{{24, k80}}, 24, 80, true}},
      {"80 characters at row 24 and a line end scroll twice",
       [](Screen& s) {
         s.MoveCursor(24, 1, kHere);
         s.PrintText(k80);
         // The line end first carries out the held-back scroll, moving the text to row 23, and
         // then its own line feed from row 24 scrolls again, to row 22.
         s.PrintLineEnd();
       },
       {{{22, k80}}, 24, 1}},
      {"80 characters at row 25 hold the scroll back on row 24",
       [](Screen& s) {
         s.MoveCursor(24, 1, kHere);
         s.PrintText("above");
         s.MoveCursor(25, 1, kHere);
         s.PrintText(k80);
       },
       {{{24, "above"}, {25, k80}}, 24, 80, true}},
      {"the held-back scroll comes before the next text",
       [](Screen& s) {
         s.MoveCursor(24, 1, kHere);
         s.PrintText(k80);
         s.PrintText("");  // an empty text does nothing at all
         // The fit rule must be skipped while a scroll is held back. The cursor stands in column
         // 80, and 80 + 4 - 1 = 83 exceeds the width, so applying the rule would add a line end
         // and scroll a second time.
         s.PrintText("next");
       },
       {{{23, k80}, {24, "next"}}, 24, 5}},
      {"a cursor move ends the held-back scroll without scrolling",
       [](Screen& s) {
         s.MoveCursor(24, 1, kHere);
         s.PrintText(k80);
         // MoveCursor drops the held-back scroll, so the full row stays on row 24 instead of
         // moving up when "here" is printed.
         s.MoveCursor(3, 1, kHere);
         s.PrintText("here");
       },
       {{{3, "here"}, {24, k80}}, 3, 5}},
      {"100 characters at row 10 wrap with no line end before them",
       [](Screen& s) {
         s.MoveCursor(10, 1, kHere);
         s.PrintText(k100);
       },
       {{{10, std::string(80, 'a')}, {11, std::string(20, 'b')}}, 11, 21}},
      {"100 characters at row 24 scroll as soon as more bytes follow",
       [](Screen& s) {
         s.MoveCursor(24, 1, kHere);
         s.PrintText(k100);
       },
       {{{23, std::string(80, 'a')}, {24, std::string(20, 'b')}}, 24, 21}},
      {"81 characters from column 50 start there",
       [](Screen& s) {
         s.MoveCursor(1, 50, kHere);
         // A text wider than the row is exempt from the fit rule: 31 bytes fill columns 50 to 80
         // and the other 50 go to row 2, leaving the cursor in column 51.
         s.PrintText(std::string(81, 'z'));
       },
       {{{1, std::string(49, ' ') + std::string(31, 'z')},
         {2, std::string(50, 'z')}},
        2,
        51}},
      {"pieces of 50 and 40: the second goes to the next row",
       [](Screen& s) {
         s.PrintText(std::string(50, 'a'));
         // The first piece leaves the cursor in column 51, and 51 + 40 - 1 = 90 is past column 80,
         // so a line end comes first.
         s.PrintText(std::string(40, 'b'));
         s.PrintLineEnd();
       },
       {{{1, std::string(50, 'a')}, {2, std::string(40, 'b')}}, 3, 1}},
      {"a piece that ends in column 80 fits, then wraps",
       [](Screen& s) {
         s.PrintText(std::string(50, 'a'));
         // Here 51 + 30 - 1 = 80 is just within the row. Filling column 80 wraps to row 2, and the
         // line end then goes to row 3.
         s.PrintText(std::string(30, 'b'));
         s.PrintLineEnd();
       },
       {{{1, std::string(50, 'a') + std::string(30, 'b')}}, 3, 1}},
      {"bells count towards the fit though they show nothing",
       [](Screen& s) {
         s.MoveCursor(7, 75, kHere);
         // Seven bells from column 75 would reach 75 + 7 - 1 = 81, one column too far, so the line
         // end comes first. Six would have stayed on row 7.
         s.PrintText("\a\a\a\a\a\a\a");
       },
       {{}, 8, 1, false, 7}},
      {"a shorter text leaves the tail of a longer one",
       [](Screen& s) {
         s.PrintText("longer text");
         s.MoveCursor(1, 1, kHere);
         s.PrintText("short");
       },
       {{{1, "shortr text"}}, 1, 6}},
  };
  for (const Scenario& scenario : kScenarios) RunScenario(scenario);
}

TEST(Screen, TabsAndFormFeed) {
  const Scenario kScenarios[] = {
      {"tab stops every 8 columns, blanking what they pass",
       [](Screen& s) {
         s.PrintText("ABCDEFGHIJKLMNOPQRST");
         s.MoveCursor(1, 1, kHere);
         // After "x" the cursor is in column 2 and the tab writes 8 - 1 = 7 blanks, to column 8.
         // The second tab blanks columns 10 to 16, so "QRST" in columns 17 to 20 survives.
         s.PrintText("x\ty\t");
       },
       {{{1, "x       y       QRST"}}, 1, 17}},
      {"a tab at column 80 writes one blank and wraps",
       [](Screen& s) {
         s.MoveCursor(3, 80, kHere);
         s.PrintText("\t");
         s.PrintText("z");
       },
       {{{4, "z"}}, 4, 2}},
      {"a last tab that reaches column 80 of row 24 holds the scroll",
       [](Screen& s) {
         s.MoveCursor(24, 73, kHere);
         // From column 73 the tab writes eight blanks, and only the last of them counts as the end
         // of the text. That one lands in column 80 and holds the scroll back.
         s.PrintText("\t");
       },
       {{}, 24, 80, true}},
      {"a form feed clears the screen in the middle of a list",
       [](Screen& s) {
         List(s, 2);
         s.MoveCursor(7, 1, kHere);
         // The form feed also homes the cursor, so "after" starts at row 1, column 1, and the list
         // lines and "before" are gone.
         s.PrintText("before\fafter");
         s.PrintLineEnd();
         s.MoveCursor(8, 1, kHere);
         s.PrintText(Line(4));
         s.PrintLineEnd();
       },
       {{{1, "after"}, {8, Line(4)}}, 9, 1}},
  };
  for (const Scenario& scenario : kScenarios) RunScenario(scenario);
}

TEST(Screen, FortyColumns) {
  const Scenario kScenarios[] = {
      {"40 characters fill a row and wrap",
       [](Screen& s) {
         s.MoveCursor(10, 1, kHere);
         s.PrintText(std::string(40, 'w'));
         s.PrintLineEnd();
       },
       {{{10, std::string(40, 'w')}}, 12, 1},
       40},
      {"the fit rule uses 40",
       [](Screen& s) {
         s.PrintText(std::string(20, 'a'));
         // The sum 21 + 21 - 1 = 41 is past column 40; at the default width the second piece would
         // have stayed on row 1.
         s.PrintText(std::string(21, 'b'));
       },
       {{{1, std::string(20, 'a')}, {2, std::string(21, 'b')}}, 2, 22},
       40},
      {"column 40 of row 24 holds the scroll",
       [](Screen& s) {
         s.MoveCursor(24, 1, kHere);
         s.PrintText(std::string(40, 'w'));
       },
       {{{24, std::string(40, 'w')}}, 24, 40, true},
       40},
      {"cursor right from column 40 goes to the next row",
       [](Screen& s) {
         s.MoveCursor(5, 40, kHere);
         s.PrintText("\x1c");
       },
       {{}, 6, 1},
       40},
  };
  for (const Scenario& scenario : kScenarios) RunScenario(scenario);
}

TEST(Screen, ControlCodesMoveTheCursor) {
  struct Case {
    int row, column;
    std::string text;
    int want_row, want_column;
  };
  // Each row gives the start, the code and the cursor wanted. Right and down stop at row 24, and
  // do not move a cursor already on row 25, while a line end from row 25 goes up to row 24.
  const Case kCases[] = {
      {5, 10, "\x1c", 5, 11},   {5, 80, "\x1c", 6, 1},
      {24, 80, "\x1c", 24, 80}, {25, 80, "\x1c", 25, 80},
      {5, 10, "\x1d", 5, 9},    {5, 1, "\x1d", 4, 80},
      {1, 1, "\x1d", 1, 1},     {5, 5, "\x1e", 4, 5},
      {1, 5, "\x1e", 1, 5},     {23, 5, "\x1f", 24, 5},
      {24, 5, "\x1f", 24, 5},   {25, 5, "\x1f", 25, 5},
      {10, 10, "\x0b", 1, 1},   {23, 5, "\r", 24, 1},
      {23, 5, "\n", 24, 1},     {25, 5, "\r", 24, 1},
      {10, 10, "\f", 1, 1},     {3, 3, "\a", 3, 3},
  };
  for (const Case& c : kCases) {
    Screen screen;
    screen.MoveCursor(c.row, c.column, kHere);
    screen.PrintText(c.text);
    const std::string name =
        "code " + std::to_string(static_cast<int>(c.text[0])) + " at " +
        std::to_string(c.row) + "," + std::to_string(c.column);
    EXPECT_EQ(c.want_row, screen.row()) << name;
    EXPECT_EQ(c.want_column, screen.column()) << name;
    // None of these codes stores a byte. A scroll leaves no trace on a blank screen, so the
    // scrolling itself is checked in the next test.
    for (int row = 1; row <= Screen::kRows; ++row) {
      EXPECT_EQ(std::string(80, ' '), screen.RowText(row)) << name;
    }
  }
}

TEST(Screen, LineEndsFromRow25ScrollTheWindowOnly) {
  Screen screen;
  screen.MoveCursor(24, 1, kHere);
  screen.PrintText("window bottom");
  screen.MoveCursor(25, 1, kHere);
  // The carriage return acts as a whole line end: it scrolls rows 1 to 24, leaves "below" on row
  // 25 and puts "next" on row 24.
  screen.PrintText("below\rnext");

  EXPECT_EQ("window bottom", screen.RowText(23).substr(0, 13));
  EXPECT_EQ("next", screen.RowText(24).substr(0, 4));
  EXPECT_EQ("below", screen.RowText(25).substr(0, 5));
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(5, screen.column());
}

TEST(Screen, OtherBytesAreStoredAsTheyAre) {
  // The explicit length of 9 is needed because the data starts with a zero byte, which would
  // otherwise end the string at once.
  const std::string bytes("\x00\x08\x1b[2J\x7f\x9b\xff", 9);
  Screen screen;
  screen.MoveCursor(4, 1, kHere);
  screen.PrintText(bytes);

  EXPECT_EQ(bytes, screen.RowText(4).substr(0, bytes.size()));
  EXPECT_EQ(10, screen.column());
  EXPECT_EQ(0x07, screen.cell(4, 1).attribute);
  EXPECT_EQ(0x07, screen.cell(4, 9).attribute);
}

TEST(Screen, CursorOutsideTheScreenIsErrorFive) {
  struct Case {
    int width, row, column;
  };
  const Case kCases[] = {{80, 26, 1}, {80, 0, 1},  {80, 1, 0},
                         {80, 1, 81}, {40, 1, 41}, {80, -1, -1}};
  for (const Case& c : kCases) {
    Screen screen(c.width);
    // A start away from the home position shows that a rejected move changes neither row nor
    // column, as MoveCursor checks both before it stores either.
    screen.MoveCursor(3, 7, kHere);
    const auto failure =
        FailureOf([&] { screen.MoveCursor(c.row, c.column, kHere); });
    const std::string name = std::to_string(c.row) + "," +
                             std::to_string(c.column) + " on " +
                             std::to_string(c.width) + " columns";
    // This must be an ASSERT: without a failure the optional is empty, and the lines below
    // dereference it.
    ASSERT_TRUE(failure.has_value()) << name;
    EXPECT_EQ(5, failure->error_number) << name;
    EXPECT_EQ(static_cast<int>(kHere), failure->program_position) << name;
    EXPECT_EQ(3, screen.row()) << name;
    EXPECT_EQ(7, screen.column()) << name;
  }
}

TEST(Screen, CornersAreOnTheScreen) {
  struct Corner {
    int row, column;
  };
  Screen screen;
  // Row 25 is a valid target although it lies below the scroll window. One Screen serves all the
  // corners, since a move depends only on its own arguments and the width.
  for (const Corner& c : {Corner{1, 1}, {25, 80}, {25, 1}, {1, 80}}) {
    EXPECT_EQ(0,
              ErrorNumberOf([&] { screen.MoveCursor(c.row, c.column, kHere); }))
        << c.row << "," << c.column;
    EXPECT_EQ(c.row, screen.row());
    EXPECT_EQ(c.column, screen.column());
  }
}

}  // namespace
}  // namespace console
