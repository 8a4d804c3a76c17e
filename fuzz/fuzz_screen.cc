// The console on arbitrary sequences of PrintText, PrintLineEnd,
// MoveCursor, ClearScreen and ShowListLine.  After every step the screen
// model must hold its invariants, and the bytes drawn on the terminal, fed
// to a small terminal of our own, must show exactly what the model holds.
//
// Input: one byte of set-up (bit 0: UTF-8 terminal; bit 1: a terminal of
// the size the next two bytes give, columns and rows, 0 for unknown;
// otherwise 80 by 25), then steps, each a byte choosing the step and the
// bytes it takes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "failure/run_error.h"
#include "fuzz/fuzz_checks.h"
#include "platform/fakes/recording_terminal.h"

namespace {

constexpr int kRows = console::Screen::kRows;

// Reads the input a byte at a time; 0 once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t Next() { return empty() ? 0 : data_[at_++]; }
  std::string_view Take(std::size_t count) {
    count = std::min(count, size_ - at_);
    const std::string_view taken(reinterpret_cast<const char*>(data_) + at_,
                                 count);
    at_ += count;
    return taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A terminal that knows only what the console may send: glyphs, cursor
// positioning ESC [ r ; c H, ESC [ H, ESC [ 2 J, and once, before the first
// ESC [ 2 J, the normal attributes ESC [ 0 m.  Anything else, and a
// glyph written while the cursor waits to wrap (which would wrap or scroll
// a real terminal), breaks the console's promise.
class CheckingTerminal {
 public:
  CheckingTerminal(int columns, int rows, bool is_utf8)
      : columns_(columns), rows_(rows), is_utf8_(is_utf8) {
    Clear();
  }

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char byte = static_cast<unsigned char>(bytes[i]);
      // The normal attributes and character set, once, before anything.
      constexpr std::string_view kReset = "\x1b[0m\x1b(B\x0f";
      if (bytes.substr(i, kReset.size()) == kReset) {
        FUZZ_CHECK(!has_normal_attributes_);
        has_normal_attributes_ = true;
        i += kReset.size();
        continue;
      }
      if (byte == 0x1b) {
        i = Sequence(bytes, i + 1);
        continue;
      }
      FUZZ_CHECK(byte >= 0x20 && byte != 0x7f);
      std::size_t length = 1;
      if (is_utf8_) {
        length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
      } else {
        FUZZ_CHECK(byte < 0x80);
      }
      FUZZ_CHECK(i + length <= bytes.size());
      const std::string_view glyph = bytes.substr(i, length);
      // No C1 control code (U+0080 to U+009F) either.
      FUZZ_CHECK(!(length == 2 && byte == 0xc2 &&
                   static_cast<unsigned char>(glyph[1]) < 0xa0));
      FUZZ_CHECK(!is_wrap_pending_);
      cells_[row_ - 1][column_ - 1] = std::string(glyph);
      if (column_ == columns_) {
        is_wrap_pending_ = true;
      } else {
        ++column_;
      }
      i += length;
    }
  }

  const std::string& cell(int row, int column) const {
    return cells_[row - 1][column - 1];
  }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  // Parses what follows an ESC; returns the index after the sequence.
  std::size_t Sequence(std::string_view bytes, std::size_t i) {
    FUZZ_CHECK(i < bytes.size() && bytes[i] == '[');
    ++i;
    auto number = [&]() {
      int value = 0;
      std::size_t digits = 0;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
        value = value * 10 + (bytes[i++] - '0');
        FUZZ_CHECK(++digits <= 3);
      }
      FUZZ_CHECK(digits > 0);
      return value;
    };
    FUZZ_CHECK(i < bytes.size());
    if (bytes[i] == 'H') {
      MoveTo(1, 1);
      return i + 1;
    }
    const int first = number();
    FUZZ_CHECK(i < bytes.size());
    if (bytes[i] == 'J') {
      FUZZ_CHECK(first == 2);
      FUZZ_CHECK(has_normal_attributes_);
      Clear();
      return i + 1;
    }
    FUZZ_CHECK(bytes[i] == ';');
    ++i;
    const int second = number();
    FUZZ_CHECK(i < bytes.size() && bytes[i] == 'H');
    FUZZ_CHECK(first >= 1 && first <= rows_);
    FUZZ_CHECK(second >= 1 && second <= columns_);
    MoveTo(first, second);
    return i + 1;
  }

  void MoveTo(int row, int column) {
    row_ = row;
    column_ = column;
    is_wrap_pending_ = false;
  }

  void Clear() {
    for (auto& row : cells_) row.fill(" ");
  }

  int columns_;
  int rows_;
  bool is_utf8_;
  std::array<std::array<std::string, console::Screen::kMaxColumns>, kRows>
      cells_;
  int row_ = 1;
  int column_ = 1;
  bool is_wrap_pending_ = false;
  bool has_normal_attributes_ = false;
};

struct Cursor {
  int row;
  int column;
  bool is_wrap_pending;
  bool operator==(const Cursor&) const = default;
};

Cursor CursorOf(const console::Screen& screen) {
  return {screen.row(), screen.column(), screen.wrap_pending()};
}

void CheckScreen(const console::Screen& screen) {
  FUZZ_CHECK(screen.row() >= 1 && screen.row() <= kRows);
  FUZZ_CHECK(screen.column() >= 1 && screen.column() <= screen.width());
  FUZZ_CHECK(!screen.wrap_pending() ||
             (screen.row() == 24 && screen.column() == screen.width()));
  // Nothing is ever written beyond the screen's width.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = screen.width() + 1;
         column <= console::Screen::kMaxColumns; ++column) {
      FUZZ_CHECK(screen.cell(row, column).byte == ' ');
    }
    for (int column = 1; column <= screen.width(); ++column) {
      FUZZ_CHECK(screen.cell(row, column).attribute == 0x07);
    }
  }
}

// The terminal shows the model's glyphs as far as it reaches, with its
// cursor where the model's is (or at the terminal's edge).
void CheckDrawing(const console::Screen& screen, const CheckingTerminal& shown,
                  int columns, int rows, bool is_utf8) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      FUZZ_CHECK(shown.cell(row, column) ==
                 console::Glyph(screen.cell(row, column).byte, is_utf8));
    }
  }
  FUZZ_CHECK(shown.row() == std::min(screen.row(), rows));
  FUZZ_CHECK(shown.column() == std::min(screen.column(), columns));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  Bytes input(data, size);
  const std::uint8_t setup = input.Next();
  const bool is_utf8 = (setup & 1) != 0;
  int terminal_columns = 80;
  int terminal_rows = kRows;
  if ((setup & 2) != 0) {
    terminal_columns = input.Next();
    terminal_rows = input.Next() % 64;
  }
  platform::RecordingTerminal terminal(terminal_columns, terminal_rows,
                                       is_utf8);
  console::Console console(terminal);
  const console::Screen& screen = console.screen();
  // A 40-column text mode for a terminal of 40 to 79 columns, else 80.
  const int width = terminal_columns >= 40 && terminal_columns < 80 ? 40 : 80;
  FUZZ_CHECK(screen.width() == width);
  // Cells beyond a smaller terminal are not drawn; 0 is an unknown size.
  const int columns =
      terminal_columns > 0 ? std::min(width, terminal_columns) : width;
  const int rows = terminal_rows > 0 ? std::min(kRows, terminal_rows) : kRows;
  CheckingTerminal shown(columns, rows, is_utf8);

  console.ClearScreen();
  std::size_t drawn = 0;
  while (!input.empty()) {
    const std::uint8_t step = input.Next();
    const Cursor before = CursorOf(screen);
    // Only a step that positions the cursor can fail.
    const bool can_fail = step % 5 == 2 || step % 5 == 4;
    std::array<std::string, kRows> rows_before;
    for (int row = 1; can_fail && row <= kRows; ++row) {
      rows_before[row - 1] = screen.RowText(row);
    }
    try {
      switch (step % 5) {
        case 0:
          console.PrintText(input.Take(input.Next()));
          break;
        case 1:
          console.PrintLineEnd();
          break;
        case 2: {
          const int row = input.Next() % 32 - 3;
          const int column = input.Next() % 88 - 3;
          console.MoveCursor(row, column, Position::kListPosition);
          break;
        }
        case 3:
          console.ClearScreen();
          break;
        case 4: {
          const int row = input.Next() % 32 - 3;
          console.ShowListLine(row, {input.Take(input.Next() % 96)});
          break;
        }
      }
    } catch (const RunFailure& failure) {
      // Only a position outside the screen fails, and it changes nothing.
      FUZZ_CHECK(failure.error_number == 5);
      FUZZ_CHECK(can_fail);
      FUZZ_CHECK(CursorOf(screen) == before);
      for (int row = 1; row <= kRows; ++row) {
        FUZZ_CHECK(screen.RowText(row) == rows_before[row - 1]);
      }
    }
    CheckScreen(screen);
    shown.Feed(std::string_view(terminal.written()).substr(drawn));
    drawn = terminal.written().size();
    CheckDrawing(screen, shown, columns, rows, is_utf8);
  }
  return 0;
}
