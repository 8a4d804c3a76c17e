#include "console/screen.h"

#include "failure/run_error.h"

namespace console {
namespace {

constexpr int kWindowBottom = 24;  // the scroll window is rows 1 to 24
constexpr int kTabWidth = 8;

constexpr unsigned char kBell = 7;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kHome = 11;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kRight = 28;
constexpr unsigned char kLeft = 29;
constexpr unsigned char kUp = 30;
constexpr unsigned char kDown = 31;

// The bytes that Apply does more with than store.
constexpr bool IsControl(unsigned char byte) {
  switch (byte) {
    case kBell:
    case kTab:
    case kLineFeed:
    case kHome:
    case kFormFeed:
    case kCarriageReturn:
    case kRight:
    case kLeft:
    case kUp:
    case kDown:
      return true;
    default:
      return false;
  }
}

}  // namespace

Screen::Screen(int width) : width_(width) {}

const Cell& Screen::cell(int row, int column) const {
  return cells_[row - 1][column - 1];
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(width_);
  for (int column = 1; column <= width_; ++column) {
    text.push_back(static_cast<char>(cell(row, column).byte));
  }
  return text;
}

void Screen::ClearScreen() {
  for (auto& row : cells_) row.fill(Cell{});
  row_ = 1;
  column_ = 1;
  wrap_pending_ = false;
}

void Screen::MoveCursor(int row, int column, Position where) {
  if (row < 1 || row > kRows || column < 1 || column > width_) {
    RunError(ErrorNumber::kBadArgument, where);
  }
  row_ = row;
  column_ = column;
  wrap_pending_ = false;
}

void Screen::PrintText(std::string_view text) {
  if (text.empty()) return;
  // Control codes count towards the fit as any byte does, even those that
  // show nothing.  A text wider than the row wraps instead.
  const bool fits_a_row = text.size() <= static_cast<size_t>(width_);
  if (!wrap_pending_ && fits_a_row &&
      column_ + static_cast<int>(text.size()) - 1 > width_) {
    PrintLineEnd();
  }
  EndWrapPending();
  for (size_t i = 0; i < text.size();) {
    // Plain bytes short of the row's last column only land and move the
    // cursor on; they are stored at once.  The rest, and the last column
    // with its wrap, go byte by byte.
    std::size_t plain = 0;
    const auto room = static_cast<std::size_t>(width_ - column_);
    while (plain < room && i + plain < text.size() &&
           !IsControl(static_cast<unsigned char>(text[i + plain]))) {
      cells_[row_ - 1][column_ - 1 + plain] =
          Cell{static_cast<unsigned char>(text[i + plain]), 0x07};
      ++plain;
    }
    column_ += static_cast<int>(plain);
    i += plain;
    if (i == text.size()) break;
    Apply(static_cast<unsigned char>(text[i]), i + 1 == text.size());
    ++i;
  }
}

void Screen::PrintLineEnd() {
  EndWrapPending();
  LineFeed();
}

void Screen::Scroll() {
  for (int row = 1; row < kWindowBottom; ++row) cells_[row - 1] = cells_[row];
  cells_[kWindowBottom - 1].fill(Cell{});
}

void Screen::LineFeed() {
  if (row_ < kWindowBottom) {
    ++row_;
  } else {
    // Row 25 lies below the window: its line end scrolls the window and
    // leaves the cursor on the window's bottom row, not on row 25.
    Scroll();
    row_ = kWindowBottom;
  }
  column_ = 1;
}

void Screen::EndWrapPending() {
  if (!wrap_pending_) return;
  wrap_pending_ = false;
  Scroll();
  row_ = kWindowBottom;
  column_ = 1;
}

void Screen::Apply(unsigned char byte, bool is_last) {
  switch (byte) {
    case kBell:
      ++bell_count_;
      break;
    case kTab: {
      const int blanks = kTabWidth - (column_ - 1) % kTabWidth;
      for (int i = 1; i <= blanks; ++i) Store(' ', is_last && i == blanks);
      break;
    }
    case kLineFeed:
    case kCarriageReturn:
      LineFeed();
      break;
    case kHome:
      row_ = 1;
      column_ = 1;
      break;
    case kFormFeed:
      ClearScreen();
      break;
    case kRight:
      if (column_ < width_) {
        ++column_;
      } else if (row_ < kWindowBottom) {
        ++row_;
        column_ = 1;
      }
      break;
    case kLeft:
      if (column_ > 1) {
        --column_;
      } else if (row_ > 1) {
        --row_;
        column_ = width_;
      }
      break;
    case kUp:
      if (row_ > 1) --row_;
      break;
    case kDown:
      if (row_ < kWindowBottom) ++row_;
      break;
    default:
      Store(byte, is_last);
      break;
  }
}

void Screen::Store(unsigned char byte, bool is_last) {
  cells_[row_ - 1][column_ - 1] = Cell{byte, 0x07};
  if (++column_ <= width_) return;
  if (row_ < kWindowBottom) {
    ++row_;
    column_ = 1;
  } else if (!is_last) {
    Scroll();
    row_ = kWindowBottom;
    column_ = 1;
  } else {
    // The scroll waits for more output, so a text that ends in the last
    // column of the bottom row does not leave an empty row under it yet.
    wrap_pending_ = true;
    row_ = kWindowBottom;
    column_ = width_;
  }
}

}  // namespace console
