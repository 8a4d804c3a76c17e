#include "platform/host/host_file_system.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/host_errors.h"
#include "platform/host/host_opener.h"
#include "platform/host/host_path_resolver.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/host_trust.h"

namespace platform {
namespace {

// As login, cron and a unit's User= take the account: the primary group of
// its /etc/passwd line and its groups from /etc/group, never the file's
// group, which is root's after a chown -R of the board's tree.  The groups
// first, while the rights to change them are still there; setuid as root
// then changes the real, effective and saved user ids, so there is no way
// back.
ErrorNumber BecomeAccount(unsigned user, const Account& account) {
  const std::vector<gid_t> groups(account.groups.begin(), account.groups.end());
  if (setgroups(groups.size(), groups.data()) != 0 ||
      setgid(account.group) != 0 || setuid(user) != 0) {
    return ErrorNumberOf(errno, HostCall::kOther);
  }
  return ErrorNumber::kNone;
}

}  // namespace

HostPath HostFileSystem::Resolve(std::string_view name) {
  return ResolveHostPath(name, environment_);
}

Refusal HostFileSystem::ActFor(std::string_view normalized, HostPath* config,
                               std::unique_ptr<Opener>* opener) {
  Acting acting;
  acting.user = static_cast<unsigned>(geteuid());
  acting.group = static_cast<unsigned>(getegid());
  std::string identity;
  if (acting.is_root()) {
    // Whoever may change the configuration may aim the run at any file, so
    // a run as root goes on with no more rights than they have.
    const RunIdentity taken = IdentityForConfiguration(
        config->judged_path(), &acting.memo, BecomeAccount);
    switch (taken.kind) {
      case RunIdentity::Kind::kRefused:
        return {taken.refusal, taken.words};
      case RunIdentity::Kind::kRoot:
        acting.stays_root = true;
        break;
      case RunIdentity::Kind::kUser:
        acting.user = taken.user;
        acting.group = taken.account.group;
        acting.groups = taken.account.groups;
        acting.has_groups = true;
        identity = taken.words;
        // Looked up again with the identity's rights where root's lookup
        // could have told what root alone may see (a link that leads
        // nowhere, a name not found): nothing of that is told.
        if (!config->exists || !config->dangling_link.empty()) {
          *config = Resolve(normalized);
        }
        break;
    }
  }
  *opener = std::make_unique<HostOpener>(std::move(acting), std::move(identity),
                                         wait_);
  return {};
}

std::string_view HostFileSystem::WorkingDirectory() {
  // Asked only for a report, so a run that goes well never pays for it.
  if (getcwd(working_directory_, sizeof working_directory_) == nullptr) {
    working_directory_[0] = '\0';
  }
  return working_directory_;
}

}  // namespace platform
