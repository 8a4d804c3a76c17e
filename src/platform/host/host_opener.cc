#include "platform/host/host_opener.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/host_directory_list.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_input_file.h"
#include "platform/host/host_lock.h"
#include "platform/host/host_path_resolver.h"
#include "platform/host/host_replace_finding.h"
#include "platform/host/host_replaced_file.h"
#include "platform/trust/host_trust.h"

namespace platform {

Refusal HostOpener::OpenInput(const HostPath& name, bool create_if_missing,
                              std::unique_ptr<InputFile>* file) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  OpenHow how;
  how.flags = O_RDONLY;
  how.may_create = create_if_missing;
  Reached reached;
  if (Refusal refusal = Reach(acting_, name.judged_path(), how, &reached);
      refusal.is_refused()) {
    return refusal;
  }
  // Whatever the umask, a file the run made stays writable by its owner:
  // the next run would refuse one that no one may write.
  if (reached.was_created && (reached.status.st_mode & S_IWUSR) == 0 &&
      fchmod(reached.file.get(), (reached.status.st_mode & 07777) | S_IWUSR) ==
          0) {
    reached.status.st_mode |= S_IWUSR;
  }
  *file = std::make_unique<HostInputFile>(
      std::move(reached.file), reached.status, reached.was_created, wait_);
  return {};
}

Refusal HostOpener::OpenReplaced(const HostPath& name, ReplacedUse use,
                                 const ContentTest& test,
                                 std::unique_ptr<ReplacedFile>* file) {
  return HostReplacedFile::Open(acting_, name, test, use, wait_, file);
}

HostPath HostOpener::ResolveAsWritten(std::string_view path) {
  return ResolveWrittenPath(path);
}

Refusal HostOpener::MayCreate(const HostPath& name) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  OpenHow how;
  how.is_only_looked_at = true;
  how.is_to_be_made = true;
  how.keeps_directory = true;
  Reached reached;
  if (Refusal refusal = Reach(acting_, name.judged_path(), how, &reached);
      refusal.is_refused() || reached.exists) {
    return refusal;
  }
  if (faccessat(reached.directory.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return {ErrorNumberOf(errno, HostCall::kCreate), {}};
  }
  return {};
}

Refusal HostOpener::PlanReplacement(const HostPath& name, ReplacedUse use,
                                    const ContentTest& test,
                                    ReplaceFinding* finding) {
  return platform::PlanReplacement(acting_, name, test, use, finding);
}

ErrorNumber HostOpener::IsHeld(const HostPath& name, bool* is_held) {
  *is_held = false;
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  // Never a pipe: opening one to read would end a writer's wait for it.
  if (!name.is_disk_file) return ErrorNumber::kNone;
  OpenHow how;
  how.flags = O_RDONLY;
  Reached reached;
  if (const Refusal refusal = Reach(acting_, name.judged_path(), how, &reached);
      refusal.is_refused()) {
    return refusal.number;
  }
  // A file that became something else since the lookup is not asked.
  if (!S_ISREG(reached.status.st_mode)) return ErrorNumber::kNone;
  return IsHeldByAnother(reached.file.get(), is_held);
}

ErrorNumber HostOpener::ListNames(std::string_view directory,
                                  std::vector<std::string>* names) {
  names->clear();
  const std::string path(directory);
  // The names may tell of files that the run's user could not find
  // otherwise: a run that stays root lists only where it may open.
  if (acting_.stays_root) {
    const RootsPath walked =
        LookAlongForRoot(path.empty() ? "." : path, &acting_.memo);
    if (walked.refusal != ErrorNumber::kNone) return walked.refusal;
  }
  return ListDirectory(path, names);
}

}  // namespace platform
