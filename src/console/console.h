// The console of the run: the screen model, drawn on the terminal after
// every operation, and the two composite operations of the run.
#ifndef SRC_CONSOLE_CONSOLE_H_
#define SRC_CONSOLE_CONSOLE_H_

#include <initializer_list>
#include <string_view>

#include "console/renderer.h"
#include "console/screen.h"
#include "failure/position.h"
#include "platform/terminal.h"

namespace console {

/// The list of a run has rows 5 to 25, below the banner; a scan ends once
/// they are full.
inline constexpr int kFirstListRow = 5;
inline constexpr int kListRows = 21;

class Console {
 public:
  /// `terminal` must outlive the console.  The width is 40 when the
  /// terminal reports 40 to 79 columns, otherwise 80.  Neither building the
  /// console nor any of its operations uses the heap, so that a run that
  /// ran out of memory can still report it.
  explicit Console(platform::Terminal& terminal);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void ClearScreen();
  void MoveCursor(int row, int column, Position where);
  void PrintText(std::string_view text);
  void PrintLineEnd();

  /// Clears the screen and shows the board's console credit and contact
  /// lines on rows 1 and 2; the cursor then stands at row 3, column 1.
  void ShowBanner(std::string_view credit, std::string_view contact);

  /// Puts a printed line made of `pieces` at `row`, column 1.  Below row
  /// 25: error 5, nothing shown.
  void ShowListLine(int row, std::initializer_list<std::string_view> pieces);

  /// Waits until the last bell's tone has finished; called at every end.
  void Finish();

  /// Whether the console is drawn on a terminal, where a person sees it.
  bool is_drawn() const { return is_drawn_ && terminal_.is_present(); }
  /// Whether standard error shows on the terminal the console is drawn on.
  bool is_on_standard_error() const { return terminal_.is_standard_error(); }

  /// From now on nothing is sent to the terminal, not even a bell: the
  /// console is kept, as without a terminal.
  void DrawNothing() { is_drawn_ = false; }

  /// Once the console is done: the terminal's cursor goes to the start of
  /// the next line, unless it stands at the start of one, so that what
  /// follows the run (a line on standard error, the shell's prompt) begins
  /// on a fresh line.  Sends nothing unless drawn.
  void EndLine();

  const Screen& screen() const { return screen_; }

 private:
  void Show();  // draws the model and sounds any new bells

  platform::Terminal& terminal_;
  Screen screen_;
  Renderer renderer_;
  int bells_sounded_ = 0;
  bool is_drawn_ = true;
};

}  // namespace console

#endif  // SRC_CONSOLE_CONSOLE_H_
