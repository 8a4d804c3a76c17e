// Who may have chosen a settings file, told from what its path showed on
// the way (platform/trust/host_path_walk.h walks it).  The file names the
// directories the DOS drives stand for, the callers hidden and the texts
// every caller sees, so a run reads it only where no one but root and the
// run's own account could have written it or put it in its place:
//
// - Every step (a directory, a link, the file) must be root's or the
//   account's: whoever owns one may change it.
// - A directory or the file that its group or everyone may write is
//   refused; a sticky directory's write bits count for nothing, as only an
//   entry's owner may replace the entry there (its owner counts instead).
// - A link's own mode means nothing: it can't be written, only replaced.
//
// The account is the identity the run took from the configuration's name
// (root, where it stayed root).
#ifndef SRC_PLATFORM_TRUST_SETTINGS_TRUST_H_
#define SRC_PLATFORM_TRUST_SETTINGS_TRUST_H_

#include <cstddef>
#include <span>

#include "platform/trust/path_trust.h"

namespace platform {

struct SettingsTrust {
  enum class Verdict {
    kTrusted,
    kOwnedByAnother,  // steps[step] belongs to another account
    kGroupMayWrite,   // steps[step] may be written by its group
    kAnyoneMayWrite,  // steps[step] may be written by everyone
  };
  Verdict verdict = Verdict::kTrusted;
  std::size_t step = 0;  // a refusal's: the first step from / in the way
};

/// Judges the steps of the settings file's path, in order from / down,
/// for a run as `user` (0 for root).
SettingsTrust JudgeSettingsPath(std::span<const PathStep> steps, unsigned user);

}  // namespace platform

#endif  // SRC_PLATFORM_TRUST_SETTINGS_TRUST_H_
