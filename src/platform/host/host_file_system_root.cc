// The host file system's part in a run as root: whose identity the run
// takes once it has opened its configuration, and whether a run that
// stays root may open a file (platform/host_trust.h decides both).
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_file_system.h"
#include "platform/trust/host_trust.h"

namespace platform {

ErrorNumber HostFileSystem::ActAsOwnerOf(int handle) {
  trust_refusal_.clear();
  if (geteuid() != 0) return ErrorNumber::kNone;
  const auto it = opened_.find(handle);
  if (it == opened_.end()) return ErrorNumber::kBadRequest;
  const RunIdentity identity = IdentityForConfiguration(
      it->second.path, it->second.identity, &walk_memo_);
  switch (identity.kind) {
    case RunIdentity::Kind::kRoot:
      stays_root_ = true;
      return ErrorNumber::kNone;
    case RunIdentity::Kind::kRefused:
      trust_refusal_ = identity.words;
      return identity.refusal;
    case RunIdentity::Kind::kUser:
      break;
  }
  // The groups first, while the rights to change them are still there;
  // setuid as root then changes the real, effective and saved user ids,
  // so there is no way back.
  if (setgroups(0, nullptr) != 0 || setgid(identity.group) != 0 ||
      setuid(identity.user) != 0) {
    return ErrorNumberOf(errno, HostCall::kOther);
  }
  taken_identity_ = identity.words;
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::RefuseUnlessRoots(const std::string& path,
                                              const FileIdentity* opened,
                                              RootsPath* walked) {
  *walked = LookAlongForRoot(path, &walk_memo_);
  if (walked->refusal != ErrorNumber::kNone) {
    trust_refusal_ = walked->words;
    return walked->refusal;
  }
  if (opened != nullptr && (!walked->end_exists || walked->end != *opened)) {
    trust_refusal_ = ChangedWhileOpened(path);
    return ErrorNumber::kAccessRefused;
  }
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::RefuseUnlessRootsPath(const std::string& path) {
  if (!stays_root_) return ErrorNumber::kNone;
  RootsPath walked;
  return RefuseUnlessRoots(path, nullptr, &walked);
}

}  // namespace platform
