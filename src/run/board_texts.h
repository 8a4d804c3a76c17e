// The board's own texts: the display file's two closing lines and the
// console's two banner lines, and its names for speeds.  Each text comes
// from its setting where that is set (even empty; in the environment or
// the settings file, run/settings.h), its bytes as given, and is the text
// built into the program otherwise.
#ifndef SRC_RUN_BOARD_TEXTS_H_
#define SRC_RUN_BOARD_TEXTS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "callerlog/caller_line.h"
#include "platform/environment.h"

namespace run {

struct BoardTexts {
  std::string file_credit;            // TOLV_FILE_CREDIT
  std::string file_contact;           // TOLV_FILE_CONTACT
  std::string console_credit;         // TOLV_CONSOLE_CREDIT
  std::string console_contact;        // TOLV_CONSOLE_CONTACT
  callerlog::SpeedNames speed_names;  // TOLV_SPEED_NAMES (run/speed_names.h)
};

/// One of the texts as a run chooses it, before the refusals below.
struct ChosenText {
  std::string_view variable;  // "TOLV_FILE_CREDIT"
  std::string_view text;      // lasts as long as `environment` does
  bool is_set;                // false: the text built into the program
  bool is_placeholder;  // built in, and the build's placeholder ("Your BBS")
};

/// The four texts in the order of BoardTexts' fields, each from its
/// variable or built in, as ReadBoardTexts takes them.
std::array<ChosenText, 4> ChooseBoardTexts(
    const platform::Environment& environment);

/// The texts and speed names of `environment`.  A text that can't be one
/// line of its own (it holds a CR or an LF, or is a console line of more
/// than 79 bytes), or speed names that don't read (ParseSpeedNames), are
/// refused: the result is then the line for standard error, without its
/// end, naming the setting.
std::optional<std::string> ReadBoardTexts(
    const platform::Environment& environment, BoardTexts* texts);

}  // namespace run

#endif  // SRC_RUN_BOARD_TEXTS_H_
