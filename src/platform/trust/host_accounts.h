// The host's accounts as login, cron and a unit's User= take them: a user's
// line in /etc/passwd gives its name and primary group, and every line of
// /etc/group that lists the name among its members adds a supplementary
// group.  Both files are read as they are: tolv is linked statically and
// uses no name service, so an account that only a directory service knows
// has no line here.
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
  std::vector<unsigned> groups;  // the supplementary ones, the primary too
};

/// The account of `user`; `exists` false where /etc/passwd has no line
/// for it (or can't be read).  Takes memory from the heap.
Account AccountOf(unsigned user);

/// The same, with the two files' text given (`passwd`, `group`).
Account AccountIn(std::string_view passwd, std::string_view group,
                  unsigned user);

/// The name /etc/passwd gives `user`, or "user N" where it gives none.
std::string UserName(unsigned user);

/// The name /etc/group gives `group`, or "group N" where it gives none.
std::string GroupName(unsigned group);

}  // namespace platform

#endif  // SRC_PLATFORM_TRUST_HOST_ACCOUNTS_H_
