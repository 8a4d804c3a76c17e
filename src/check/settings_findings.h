// What a check says of the board's settings (run/settings.h): the settings
// file it read, or that there is none; each setting other than the four
// texts, with its value and where that comes from; the speeds the board
// names; and, as likely mistakes, each name that is no setting of tolv, as
// a run warns of it (run/setting_names.h).
#ifndef SRC_CHECK_SETTINGS_FINDINGS_H_
#define SRC_CHECK_SETTINGS_FINDINGS_H_

#include <string_view>

#include "check/findings.h"
#include "run/board_texts.h"
#include "run/settings.h"

namespace check {

/// "(from the environment)", "(/etc/default/tolv, line 3)" or "(built
/// in)": where the value of `name` comes from.
void AppendOrigin(const run::Settings& settings, std::string_view name,
                  ReportText* line);

/// settings file: /etc/default/tolv (the install's own)
/// setting TOLV_DRIVE_C: "/home/bbs/drive_c" (/etc/default/tolv, line 40)
/// speed name: 38400 BAUD shows as "Telnet"
/// TOLV_FILE_CREDT is no setting of tolv; did you mean TOLV_FILE_CREDIT?
/// (/etc/default/tolv, line 3)
/// (`is_read`: the rights were decided, so that the file was read as a run
/// reads it; otherwise only that it was not)
void DescribeSettings(const run::Settings& settings,
                      const run::BoardTexts& texts, bool is_read,
                      Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_SETTINGS_FINDINGS_H_
