// A host file to be replaced whole (platform::ReplacedFile): the display
// file or --json's, reached through the gate (platform/host/host_gate.h)
// with its directory held open, so that a directory of its path renamed or
// swapped for a link later changes nothing of where the file goes.
//
// What replacing it will do is decided once, from what was found there
// (platform/replace_plan.h), by the same facts for a run and for a check's
// probe.  A new file (platform/host/host_new_file.h) takes the old one's
// mode, owner, group, ACL and attributes; a file written in place has its
// room reserved first (platform/host/host_write_over.h).  Where the new
// file can't be made after all (no free inodes, a directory closed by an
// ACL) or the rename can't be made (a mount point, another file system),
// the file is written in place if it may be, and only then refused.
#ifndef SRC_PLATFORM_HOST_HOST_REPLACED_FILE_H_
#define SRC_PLATFORM_HOST_HOST_REPLACED_FILE_H_

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/host/host_attributes.h"
#include "platform/host/host_descriptor.h"
#include "platform/host/host_gate.h"
#include "platform/host/host_new_file.h"
#include "platform/host/host_process.h"

namespace platform {

class HostReplacedFile final : public ReplacedFile {
 public:
  /// Opens `name` for `acting` (which must outlive it) and decides its
  /// plan.  A refusal of the plan is no refusal here: the caller tells it,
  /// with what the file holds.
  static Refusal Open(Acting& acting, const HostPath& name,
                      const ContentTest& test, ReplacedUse use,
                      std::chrono::milliseconds wait,
                      std::unique_ptr<ReplacedFile>* file);

  ~HostReplacedFile() override = default;

  Refusal Create() override;
  Refusal Hold(bool* has_changed) override;
  Refusal Prepare(std::string_view bytes, std::size_t* bytes_written) override;
  Refusal Commit(std::size_t* bytes_written) override;
  ErrorNumber Close() override;

 private:
  HostReplacedFile(Acting& acting, const ContentTest& test, ReplacedUse use,
                   std::chrono::milliseconds wait)
      : acting_(acting), test_(test), use_(use), wait_(wait) {}

  // Opens what is at the name in the directory held, as its kind needs,
  // and decides the plan for it: what was `found` there (a stat, a link
  // not followed), or missing, or where neither is given, what is there
  // now.
  Refusal OpenThere(const struct stat* found, bool is_missing);
  // Decides the plan for what file_ holds now (or for nothing there).
  Refusal Decide();
  // Makes room for the bytes where they will be written in place;
  // *bytes_written, of a refusal, where a write would have stopped.
  Refusal PrepareInPlace(std::size_t* bytes_written);
  // The same for a rename that can't be made after all, where the file may
  // be written in place: `why` the plan's new reason; `refusal` as it is
  // otherwise.
  Refusal InPlaceInstead(ReplacePlan::Why why, const Refusal& refusal,
                         std::size_t* bytes_written);

  Acting& acting_;
  ContentTest test_;
  ReplacedUse use_;
  std::chrono::milliseconds wait_;
  // The directory held, and the file's name there; or, where there was no
  // descriptor left for the directory, none, and the file's whole path,
  // which has no link on it, the file then written in place.
  int At() const { return directory_.is_open() ? directory_.get() : AT_FDCWD; }
  const std::string& There() const {
    return directory_.is_open() ? name_ : path_;
  }
  Descriptor directory_;
  std::string name_;
  std::string path_;
  Descriptor file_;                    // what is there: none where missing
  bool may_write_ = false;             // file_ is open for writing
  struct stat directory_status_ = {};  // of the directory, at the open
  struct stat status_ = {};            // of file_, as the plan saw it
  struct stat status_at_open_ = {};    // what a hold compares with
  std::uint64_t statx_attributes_ = 0;
  Attributes attributes_;
  std::string bytes_;  // to be written in place or to a device
  std::optional<NewFile> new_file_;
  std::optional<EndingSignalsHeld> signals_held_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_REPLACED_FILE_H_
