// The board's settings file, as a run and a check take it, once: with the
// rights decided from the configuration's name, and before its names are
// looked up and the board's texts and hidden callers taken: the file that
// --settings FILE names, else the one that TOLV_SETTINGS=FILE in the
// environment names, else the install's own (build_texts::kSettingsFile), where
// a missing file is none and the environment alone counts.  So a board's own
// file, or a second board's, is read by every run, by hand as by systemd, cron
// or DOSEMU2.
#ifndef SRC_RUN_BOARD_SETTINGS_H_
#define SRC_RUN_BOARD_SETTINGS_H_

#include <optional>
#include <string>

#include "platform/settings_reader.h"
#include "run/command_line.h"
#include "run/run_context.h"
#include "run/settings.h"

namespace run {

/// Reads the settings file (the one `named` by --settings, or as above)
/// through `reader`, opened by `opener`, into `settings`.  A refusal is the
/// line for standard error, without its end: a named file that is missing, one
/// that may not be read or trusted, a line of it that doesn't read, or an empty
/// TOLV_SETTINGS.  A refusal of the system's (no descriptor or memory
/// left, a failing disk) ends the run as RunFailure at kSettingsRead.
std::optional<std::string> ReadSettings(const std::optional<std::string>& named,
                                        platform::Opener& opener,
                                        platform::SettingsReader& reader,
                                        Settings* settings);

/// ReadSettings for the --settings of `command_line` into the context's
/// environment, then TOLV_HIDE's callers first in its hidden names
/// (run/hidden_setting.h).  A refusal ends the run with ExitStatus::kUsage,
/// nothing touched.
std::optional<std::string> TakeSettings(const RunContext& context,
                                        CommandLine* command_line);

}  // namespace run

#endif  // SRC_RUN_BOARD_SETTINGS_H_
