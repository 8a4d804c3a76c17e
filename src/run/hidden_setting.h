// The callers that the board's settings hide (TOLV_HIDE, in the environment
// or in /etc/default/tolv for a systemd unit), before those of --hide.
#ifndef SRC_RUN_HIDDEN_SETTING_H_
#define SRC_RUN_HIDDEN_SETTING_H_

#include "platform/environment.h"
#include "run/command_line.h"

namespace run {

/// Puts the names of TOLV_HIDE first in `command_line->hidden_names`, so
/// that --hide adds to them, and counts them in `hidden_by_setting`.  The
/// names are separated by commas; the spaces around each are dropped, and
/// a name left empty hides nobody.  Letter case is ignored as for --hide.
void AddHiddenSetting(const platform::Environment& environment,
                      CommandLine* command_line);

}  // namespace run

#endif  // SRC_RUN_HIDDEN_SETTING_H_
