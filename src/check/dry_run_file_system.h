// The file system of a run that changes nothing, for a check of a node's
// set-up: the run's steps read the host's files through it, and what they
// would write stays in memory.
//
// - The run's rights are decided as a run decides them (a check as root
//   takes the identity of the configuration's owner, as a run does), and
//   disk files are read from the host, where they are, with those rights.
// - A file to be replaced is not opened for writing: the host's probe tells
//   what a run would find there and decide (FileProbes::PlanReplacement),
//   and the run's lines go to memory.  A missing one is made in memory,
//   with an identity no host file has, so that the run's guards compare
//   files as they would.
// - A missing file opened with create_if_missing (the caller log) is not
//   made: once the host says it could be, the run reads an empty file in
//   memory.
// - A pipe or a device is never opened, so that nothing waits and no other
//   program sees an end of its pipe: it reads as empty and takes whatever
//   is written, and its path is noted (passed_over).
#ifndef SRC_CHECK_DRY_RUN_FILE_SYSTEM_H_
#define SRC_CHECK_DRY_RUN_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace check {

class DryRunFileSystem final : public platform::FileSystem {
 public:
  /// `host` must outlive this, and this every opener it gives.
  explicit DryRunFileSystem(platform::FileSystem& host) : host_(host) {}
  DryRunFileSystem(const DryRunFileSystem&) = delete;
  DryRunFileSystem& operator=(const DryRunFileSystem&) = delete;

  /// The host paths of the pipes and devices that a run would have read or
  /// written, each once, in the order met.
  const std::vector<std::string>& passed_over() const { return passed_over_; }

  platform::HostPath Resolve(std::string_view name) override {
    return host_.Resolve(name);
  }
  /// As the host decides it; the opener given opens as described above.
  platform::Refusal ActFor(std::string_view normalized,
                           platform::HostPath* config,
                           std::unique_ptr<platform::Opener>* opener) override;
  std::string_view WorkingDirectory() override {
    return host_.WorkingDirectory();
  }

  /// Whether `name` is a pipe or a device, noted as passed over if so.
  bool PassesOver(const platform::HostPath& name);
  /// An identity that no host file has, for a file made in memory.
  platform::FileIdentity NewIdentity();

 private:
  platform::FileSystem& host_;
  std::vector<std::string> passed_over_;
  std::uint64_t next_inode_ = 1;
};

}  // namespace check

#endif  // SRC_CHECK_DRY_RUN_FILE_SYSTEM_H_
