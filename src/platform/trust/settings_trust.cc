#include "platform/trust/settings_trust.h"

namespace platform {

SettingsTrust JudgeSettingsPath(std::span<const PathStep> steps,
                                unsigned user) {
  using Verdict = SettingsTrust::Verdict;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PathStep& step = steps[i];
    const bool write_bits_count = step.kind == PathStep::Kind::kEnd ||
                                  (step.kind == PathStep::Kind::kDirectory &&
                                   (step.mode & kModeSticky) == 0);
    if (write_bits_count && (step.mode & kModeOtherWrite) != 0) {
      return {Verdict::kAnyoneMayWrite, i};
    }
    if (write_bits_count && (step.mode & kModeGroupWrite) != 0) {
      return {Verdict::kGroupMayWrite, i};
    }
    if (step.owner != 0 && step.owner != user) {
      return {Verdict::kOwnedByAnother, i};
    }
  }
  return {};
}

}  // namespace platform
