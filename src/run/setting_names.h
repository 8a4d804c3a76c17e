// The names of tolv's settings, and the warnings of the names that look
// meant for it but are none: a misspelt setting would otherwise leave the
// built-in text or no drive at all, with no word.
#ifndef SRC_RUN_SETTING_NAMES_H_
#define SRC_RUN_SETTING_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

#include "run/settings.h"

namespace run {

/// Whether tolv reads `name`: the board's four texts, TOLV_HIDE,
/// TOLV_SPEED_NAMES, TOLV_SETTINGS and TOLV_DRIVE_<letter> in either case.
bool IsSettingName(std::string_view name);

/// One warning, without its end, for each name of the settings file that
/// tolv does not read (TOLV_SETTINGS too, which only the environment
/// gives) and each TOLV_ name of the environment that it does not read,
/// file's first, with the known name it is most likely a slip of:
///
///   TOLV_FILE_CREDT is no setting of tolv; did you mean TOLV_FILE_CREDIT?
///   (/etc/default/tolv, line 3)
std::vector<std::string> SettingWarnings(const Settings& settings);

}  // namespace run

#endif  // SRC_RUN_SETTING_NAMES_H_
