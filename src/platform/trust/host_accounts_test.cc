#include "platform/trust/host_accounts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/host/host_scratch_directory_for_tests.h"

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

// The line the C library would take for uid 1004 comes first; where it
// would reject it, the fallback's line after it is taken instead.
constexpr std::string_view kFallback = "fallback:x:1004:1009::/:\n";

TEST(HostAccounts, ReadsAPasswdLineAsTheCLibraryDoes) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    std::string name;  // "fallback" where the line is rejected
    unsigned group;
  };
  const Case kCases[] = {
      {"bbs:x: 1004:1004::/:", "bbs", 1004},
      {"bbs:x:+1004:+1007::/:", "bbs", 1007},
      {"bbs:x:\t1004:\v 1007::/:", "bbs", 1007},
      {"  \tbbs:x:1004:1007::/:", "bbs", 1007},
      {"bbs:x:01004:1007", "bbs", 1007},       // no fields after the gid
      {"bbs:x:1004:-0::/:", "bbs", 0},         // strtoul's -0
      {"bbs:x:1004:1007\0:x:"s, "bbs", 1007},  // the line ends at a NUL
      {"bbs:x:1004:4294967295::/:", "bbs", 4294967295u},
      {"bbs:x:1004 :1007::/:", "fallback", 1009},  // a blank after it
      {"bbs:x:1004:1007\r", "fallback", 1009},     // a CR LF line end
      {"bbs:x:0x3ec:1007::/:", "fallback", 1009},
      {"bbs:x:1004:+ 1007::/:", "fallback", 1009},
      {"bbs:x:1004:++1007::/:", "fallback", 1009},
      {"bbs:x:1004:-1::/:", "fallback", 1009},
      {"bbs:x:1004:4294967296::/:", "fallback", 1009},
      {"bbs:x:1004:18446744073709551617::/:", "fallback", 1009},
      {"bbs:x:1004:::/:", "fallback", 1009},
      {"bbs:x:1004", "fallback", 1009},
      {"bbs:x:1004\0:1007:"s, "fallback", 1009},
      {"  # bbs:x:1004:1007::/:", "fallback", 1009},
      {"+bbs:x:1004:1007::/:", "fallback", 1009},  // NIS's escapes
      {"-bbs:x:1004:1007::/:", "fallback", 1009},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Account account =
        AccountIn(c.line + "\n" + std::string(kFallback), "", 1004);
    EXPECT_TRUE(account.exists);
    EXPECT_EQ(c.name, account.name);
    EXPECT_EQ(c.group, account.group);
  }
}

TEST(HostAccounts, ReadsAGroupLineAsTheCLibraryDoes) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    bool lists_bbs;  // gives bbs the group 50
  };
  const Case kCases[] = {
      {"g:x:50:a, bbs", true},
      {"g:x:50: bbs", true},
      {"g:x:50:a ,\t bbs,  c", true},
      {"g:x:50:a,,bbs,", true},
      {"g:x: 50:bbs", true},
      {"g:x:+50:bbs", true},
      {"   g:x:50:bbs", true},
      {"g:x:50:bbs,bbs", true},
      {"g:x:50:bbs ,a", false},  // blanks after a name are part of it
      {"g:x:50:a,bbs\r", false},
      {"g:x:50:bbsx", false},
      {"g:x:50:xbbs", false},
      {"g:x:50:a bbs", false},
      {"g:x:50:bbs:more", false},  // the members run to the line's end
      {"g:x:50:a\0,bbs"s, false},
      {"g:x:50 :bbs", false},
      {"g:x::bbs", false},
      {"g:50:bbs", false},
      // The C library's initgroups counts these four, though its getgrgid
      // finds no group 50: left out, as no group is given on a doubt.
      {"#g:x:50:bbs", false},
      {"  #g:x:50:bbs", false},
      {"+g:x:50:bbs", false},
      {"-g:x:50:bbs", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // The same group listed twice counts once.
    const Account account = AccountIn("bbs:x:1004:1004::/:",
                                      c.line +
                                          "\nother:x:70:bbs\n"
                                          "twice:x:70:bbs",
                                      1004);
    const std::vector<unsigned> want = c.lists_bbs
                                           ? std::vector<unsigned>{1004, 50, 70}
                                           : std::vector<unsigned>{1004, 70};
    EXPECT_EQ(want, account.groups);
  }
}

class HostAccountFilesTest : public HostScratchDirectoryTest {};

TEST_F(HostAccountFilesTest, ReadsLinesLongerThanAnyBufferWhole) {
  // Lines of megabytes before bbs's own: the rest of the first, read as a
  // line of its own, would give uid 1004 the group 1.
  Put("passwd", "other:x:1005:1005:" + std::string(3 << 20, 'g') +
                    "bbs:x:1004:1:\n"
                    "bbs:x:1004:1004::/:\n");
  // The group 51 lists bbsx, never bbs, with each x at an offset that is
  // a multiple of 8: a line cut at any such offset would end in "bbs".
  std::string cut = "cut:x:51:";
  while ((cut.size() + 6) % 8 != 0) cut += ' ';
  std::string members;
  for (int i = 0; i < 300000; ++i) members += "aa,bbsx,";
  Put("group", cut + members + "aa\n" + "long:x:50:" + members + "bbs\n");
  const Account account =
      AccountInFiles(Path("passwd").c_str(), Path("group").c_str(), 1004);
  EXPECT_TRUE(account.exists);
  EXPECT_EQ(1004u, account.group);
  EXPECT_EQ((std::vector<unsigned>{1004, 50}), account.groups);
}

TEST_F(HostAccountFilesTest, AFileThatCannotBeReadToItsEndGivesNoAccount) {
  Put("passwd", "bbs:x:1004:1004::/:\n");
  Put("group", "g:x:50:bbs\n");
  ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0755));  // reads fail: EISDIR
  const std::string passwd = Path("passwd");
  const std::string group = Path("group");
  EXPECT_TRUE(AccountInFiles(passwd.c_str(), group.c_str(), 1004).exists);
  for (const std::string& unreadable : {Path("folder"), Path("missing")}) {
    SCOPED_TRACE(unreadable);
    EXPECT_FALSE(
        AccountInFiles(passwd.c_str(), unreadable.c_str(), 1004).exists);
    EXPECT_FALSE(
        AccountInFiles(unreadable.c_str(), group.c_str(), 1004).exists);
  }
}

}  // namespace
}  // namespace platform
