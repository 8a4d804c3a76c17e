// The host's accounts as login, cron and a unit's User= take them: a user's
// line in /etc/passwd gives its name and primary group, and every line of
// /etc/group that lists the name among its members adds a supplementary
// group.  Both files are read as they are, whole: tolv is linked statically
// and uses no name service, so an account that only a directory service
// knows has no line here.
#ifndef SRC_PLATFORM_TRUST_HOST_ACCOUNTS_H_
#define SRC_PLATFORM_TRUST_HOST_ACCOUNTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Account {
  bool exists = false;  // /etc/passwd has a line for the user
  std::string name;
  unsigned group = 0;            // the primary group of that line
  std::vector<unsigned> groups;  // the supplementary ones, the primary first
};

/// The account of `user`; `exists` false where /etc/passwd has no line
/// for it, or where either file can't be read to its end.  Takes memory
/// from the heap, as much as the two files hold.
Account AccountOf(unsigned user);

/// The same, from the two files at these paths.
Account AccountInFiles(const char* passwd_path, const char* group_path,
                       unsigned user);

/// The same, with the two files' text given (`passwd`, `group`).
Account AccountIn(std::string_view passwd, std::string_view group,
                  unsigned user);

/// The name /etc/passwd gives `user`, or "user N" where it gives none.
std::string UserName(unsigned user);

/// The name /etc/group gives `group`, or "group N" where it gives none.
std::string GroupName(unsigned group);

/// The supplementary groups the run has now, however many; empty where
/// the system won't tell.
std::vector<unsigned> RunGroups();

}  // namespace platform

#endif  // SRC_PLATFORM_TRUST_HOST_ACCOUNTS_H_
