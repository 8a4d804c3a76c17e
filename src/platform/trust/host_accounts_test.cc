#include "platform/trust/host_accounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kPasswd =
    "root:x:0:0:root:/root:/bin/bash\n"
    "# a comment line: 1001 is not here\n"
    "bbs:x:1001:1001::/srv/bbs:/usr/sbin/nologin\n"
    "bbs2:x:1002:1002::/:/usr/sbin/nologin\n"
    "twin:x:1001:9:a second line for 1001::\n"
    "bad:x:1003:1x::/:\n"
    "last:x:1004:1004::/:";  // no line feed at the end

constexpr std::string_view kGroup =
    "root:x:0:\n"
    "bbs:x:1001:\n"
    "www-data:x:33:nginx,bbs\n"
    "dialout:x:20:bbs2\n"  // a name that begins with another's
    "staff:x:50:bbs2,bbs\n"
    "again:x:1001:bbs\n"  // the primary group, listed as a member
    "broken:x:zz:bbs\n"   // no number
    "late:x:60:last";

TEST(HostAccounts, TakesTheFirstPasswdLineAndEveryGroupThatListsTheName) {
  struct Case {
    unsigned user;
    bool exists;
    std::string name;
    unsigned group;
    std::vector<unsigned> groups;
  };
  const Case kCases[] = {
      {1001, true, "bbs", 1001, {1001, 33, 50}},
      {1002, true, "bbs2", 1002, {1002, 20, 50}},
      {1004, true, "last", 1004, {1004, 60}},
      {0, true, "root", 0, {0}},
      {1003, false, "", 0, {}},  // a primary group that is no number
      {4242, false, "", 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.user);
    const Account account = AccountIn(kPasswd, kGroup, c.user);
    EXPECT_EQ(c.exists, account.exists);
    EXPECT_EQ(c.name, account.name);
    EXPECT_EQ(c.group, account.group);
    EXPECT_EQ(c.groups, account.groups);
  }
}

}  // namespace
}  // namespace platform
