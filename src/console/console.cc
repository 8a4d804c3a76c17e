#include "console/console.h"

namespace console {
namespace {

// A 40-column text mode is the only narrower screen the console knows; a
// terminal narrower still is drawn as far as it reaches.
int WidthFor(const platform::Terminal& terminal) {
  if (!terminal.is_present()) return Screen::kMaxColumns;
  const int columns = terminal.columns();
  return columns >= 40 && columns < Screen::kMaxColumns ? 40
                                                        : Screen::kMaxColumns;
}

}  // namespace

Console::Console(platform::Terminal& terminal)
    : terminal_(terminal),
      screen_(WidthFor(terminal)),
      renderer_(screen_.width(), terminal) {}

void Console::ClearScreen() {
  screen_.ClearScreen();
  renderer_.ForgetShown();
  Show();
}

void Console::MoveCursor(int row, int column, Position where) {
  screen_.MoveCursor(row, column, where);
  Show();
}

void Console::PrintText(std::string_view text) {
  screen_.PrintText(text);
  Show();
}

void Console::PrintLineEnd() {
  screen_.PrintLineEnd();
  Show();
}

void Console::ShowBanner(std::string_view credit, std::string_view contact) {
  ClearScreen();
  PrintText(credit);
  PrintLineEnd();
  PrintText(contact);
  PrintLineEnd();
}

void Console::ShowListLine(int row,
                           std::initializer_list<std::string_view> pieces) {
  MoveCursor(row, 1, Position::kListPosition);
  for (std::string_view piece : pieces) PrintText(piece);
  PrintLineEnd();
}

void Console::Finish() { terminal_.WaitForBell(); }

void Console::EndLine() {
  if (is_drawn() && (screen_.column() != 1 || screen_.wrap_pending())) {
    terminal_.Write("\r\n");
  }
}

void Console::Show() {
  // Without a terminal there is no screen to draw on and no tone to hear;
  // the model alone goes on deciding where text lands and what fails.
  if (!is_drawn()) {
    bells_sounded_ = screen_.bell_count();
    return;
  }
  renderer_.Draw(screen_);
  for (; bells_sounded_ < screen_.bell_count(); ++bells_sounded_) {
    terminal_.StartBell();
  }
}

}  // namespace console
