#include "platform/host/host_terminal.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HostTerminal, LocaleIsTheFirstSetOfLcAllLcCtypeLang) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool is_utf8;
  };
  const Case kCases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "de_DE.Utf-8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "C.UTF-8", false},  // LC_ALL wins
      {"", "en_GB.UTF-8", "C", true},    // an empty one is skipped
      {nullptr, "POSIX", "en_US.UTF-8", false},
      {"", "", "fr_FR.ISO-8859-1", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.is_utf8, LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang))
        << (c.lc_all ? c.lc_all : "unset") << " / "
        << (c.lc_ctype ? c.lc_ctype : "unset") << " / "
        << (c.lang ? c.lang : "unset");
  }
}

}  // namespace
}  // namespace platform
