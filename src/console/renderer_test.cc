#include "console/renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fakes/recording_terminal.h"

namespace console {
namespace {

constexpr Position kHere = Position::kListPosition;
constexpr char kNormalAttributes[] = "\x1b[0m\x1b(B\x0f";
constexpr char kClear[] = "\x1b[H\x1b[2J";

// A cleared screen that the renderer has drawn once.
class RendererTest : public ::testing::Test {
 protected:
  explicit RendererTest(int width = 80, int columns = 80, int rows = 25,
                        bool is_utf8 = true)
      : terminal_(columns, rows, is_utf8),
        screen_(width),
        renderer_(width, terminal_) {
    screen_.ClearScreen();
    first_ = Draw();
  }

  // The bytes the terminal got from one drawing.
  std::string Draw() {
    const size_t before = terminal_.written().size();
    renderer_.Draw(screen_);
    return terminal_.written().substr(before);
  }

  std::string Print(int row, int column, std::string_view text) {
    screen_.MoveCursor(row, column, kHere);
    screen_.PrintText(text);
    return Draw();
  }

  platform::RecordingTerminal terminal_;
  Screen screen_;
  Renderer renderer_;
  std::string first_;
};

TEST_F(RendererTest, FirstDrawingSetsNormalAttributesAndClears) {
  EXPECT_EQ(std::string(kNormalAttributes) + kClear, first_);
  EXPECT_EQ("", Draw());
}

TEST_F(RendererTest, SendsOnlyTheCellsThatChanged) {
  EXPECT_EQ("Hello", Print(1, 1, "Hello"));
  EXPECT_EQ("\x1b[1;4Hp", Print(1, 1, "Help"));
  // The cursor goes back to where the model has it.
  EXPECT_EQ("\x1b[1;1HJ\x1b[1;5H", Print(1, 1, "Jelp"));
  // Moving the cursor alone sends only the move.
  screen_.MoveCursor(7, 3, kHere);
  EXPECT_EQ("\x1b[7;3H", Draw());
}

TEST_F(RendererTest, ResendsShortGapsAndSkipsLongOnes) {
  Print(1, 1, "Hello there");
  // Cells 2 and 3 are unchanged but cheaper to send than a positioning.
  EXPECT_EQ("\x1b[1;1HYelq", Print(1, 1, "Yelq"));
  // Seven unchanged cells between the changes: two runs.
  EXPECT_EQ("\x1b[1;1HB\x1b[1;9HXY\x1b[1;12H", Print(1, 1, "Belqo thXYe"));
}

TEST_F(RendererTest, ScrollRedrawsTheRowsThatMoved) {
  Print(24, 1, "ab");
  screen_.PrintLineEnd();
  EXPECT_EQ("\x1b[23;1Hab\x1b[24;1H  \x1b[24;1H", Draw());
}

TEST_F(RendererTest, ClearingAgainStartsFromAnEmptyTerminal) {
  Print(3, 5, "kept");
  screen_.ClearScreen();
  screen_.PrintText("new");
  renderer_.ForgetShown();
  // The attributes are still the normal ones: nothing but this renderer
  // has written since it set them.
  EXPECT_EQ(std::string(kClear) + "new", Draw());
}

TEST_F(RendererTest, DrawingLargerThanItsBufferIsSentWhole) {
  // 25 rows of three-byte glyphs, over 6,000 bytes in one drawing.
  std::string want;
  for (int row = 1; row <= Screen::kRows; ++row) {
    screen_.MoveCursor(row, 1, kHere);
    screen_.PrintText(std::string(80, '\xb0'));
    if (row > 1) want += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= 80; ++column) want += "░";
  }
  want += "\x1b[24;80H";  // the cursor waits on row 24 for the held scroll
  EXPECT_EQ(want, Draw());
}

TEST_F(RendererTest, LastCellOfRow25IsFollowedByACursorMove) {
  // The cursor move ends the terminal's deferred wrap before any further
  // glyph could scroll it; the held-back scroll puts the cursor on row 24.
  EXPECT_EQ("\x1b[25;80HX\x1b[24;80H", Print(25, 80, "X"));
}

TEST_F(RendererTest, ControlBytesAreSentAsTheirGlyphs) {
  const std::string data("\x01\x1b[2J\x00\x7f\x9b\xb0\x0e", 10);
  EXPECT_EQ("\x1b[2;1H☺←[2J ⌂¢░♫", Print(2, 1, data));
}

class AsciiRendererTest : public RendererTest {
 protected:
  AsciiRendererTest() : RendererTest(80, 80, 25, false) {}
};

TEST_F(AsciiRendererTest, ShowsPrintableAsciiAndQuestionMarks) {
  const std::string data("A\x01\x1b[2J\x00\x7f\x9b\xe9~", 11);
  EXPECT_EQ("\x1b[2;1HA??[2J ???~", Print(2, 1, data));
}

class FortyColumnRendererTest : public RendererTest {
 protected:
  FortyColumnRendererTest() : RendererTest(40, 40, 25, true) {}
};

TEST_F(FortyColumnRendererTest, LastColumnIsForty) {
  EXPECT_EQ("\x1b[3;40HX\x1b[4;1H", Print(3, 40, "X"));
}

class SmallTerminalRendererTest : public RendererTest {
 protected:
  SmallTerminalRendererTest() : RendererTest(80, 30, 24, true) {}
};

TEST_F(SmallTerminalRendererTest, DrawsOnlyWhatTheTerminalHolds) {
  // Row 25 and the columns past 30 are not drawn; the cursor is kept on
  // the terminal.
  EXPECT_EQ("\x1b[24;30H", Print(25, 1, std::string(40, 'h')));
  EXPECT_EQ("\x1b[1;1H" + std::string(30, 'w') + "\x1b[1;30H",
            Print(1, 1, std::string(35, 'w')));
}

}  // namespace
}  // namespace console
