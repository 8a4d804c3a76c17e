#include "run/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/memory_environment.h"

namespace run {
namespace {

TEST(Settings, TheEnvironmentWinsOverTheFileAndEachSaysWhereItCameFrom) {
  platform::MemoryEnvironment process;
  process.Set("TOLV_FILE_CREDIT", "");  // set, even empty, wins
  process.Set("LANG", "C.UTF-8");
  Settings settings(process);
  EXPECT_EQ(nullptr, settings.Get("TOLV_HIDE"));
  settings.TakeFile("/etc/default/tolv", SettingsNamedBy::kInstall,
                    {{"TOLV_HIDE", "SYSOP", 2},
                     {"TOLV_FILE_CREDIT", "the file's", 3},
                     {"TOLV_HIDE", "SYSOP, JOHN DOE", 5},
                     {"LANG", "de_DE", 6},
                     {"PATH", "/nowhere", 7}});
  struct Case {
    const char* name;
    const char* value;  // null: unset
    SettingOrigin::Layer layer;
    int line_number;
  };
  using Layer = SettingOrigin::Layer;
  const Case kCases[] = {
      {"TOLV_HIDE", "SYSOP, JOHN DOE", Layer::kFile, 5},
      {"TOLV_FILE_CREDIT", "", Layer::kEnvironment, 3},
      {"LANG", "C.UTF-8", Layer::kEnvironment, 0},
      // The file's other names are none of tolv's settings.
      {"PATH", nullptr, Layer::kUnset, 0},
      {"TOLV_FILE_CONTACT", nullptr, Layer::kUnset, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const char* value = settings.Get(c.name);
    if (c.value == nullptr) {
      EXPECT_EQ(nullptr, value);
    } else {
      ASSERT_NE(nullptr, value);
      EXPECT_STREQ(c.value, value);
    }
    const SettingOrigin origin = settings.OriginOf(c.name);
    EXPECT_EQ(c.layer, origin.layer);
    EXPECT_EQ(c.line_number, origin.line_number);
  }
  EXPECT_EQ((std::vector<std::string>{"TOLV_FILE_CREDIT", "TOLV_HIDE"}),
            settings.NamesBeginningWith("TOLV_"));
  EXPECT_TRUE(settings.has_file());
  EXPECT_EQ("/etc/default/tolv", settings.path());
}

TEST(Settings, ADrivesLetterInEitherCaseIsOneDriveInEachLayer) {
  platform::MemoryEnvironment process;
  process.Set("TOLV_DRIVE_d", "/env/d");
  Settings settings(process);
  settings.TakeFile("b2.env", SettingsNamedBy::kOption,
                    {{"TOLV_DRIVE_c", "/file/c", 1},
                     {"TOLV_DRIVE_D", "/file/d", 2},
                     {"TOLV_DRIVE_E", "/file/E", 3},
                     {"TOLV_DRIVE_e", "/file/e", 4}});
  EXPECT_STREQ("/file/c", settings.Get("TOLV_DRIVE_C"));
  EXPECT_EQ(1, settings.OriginOf("TOLV_DRIVE_C").line_number);
  // The environment's d: wins over the file's D:.
  EXPECT_STREQ("/env/d", settings.Get("TOLV_DRIVE_D"));
  EXPECT_EQ(SettingOrigin::Layer::kEnvironment,
            settings.OriginOf("TOLV_DRIVE_D").layer);
  // Within a layer, the letter as asked for first.
  EXPECT_STREQ("/file/E", settings.Get("TOLV_DRIVE_E"));
  EXPECT_EQ(nullptr, settings.Get("TOLV_DRIVE_F"));
  EXPECT_EQ(nullptr, settings.Get("TOLV_DRIVE_CC"));
}

TEST(Settings, WithoutAFileItIsTheEnvironment) {
  platform::MemoryEnvironment process;
  process.Set("TOLV_HIDE", "A");
  Settings settings(process);
  settings.NoteNoFile("/usr/local/etc/default/tolv");
  EXPECT_FALSE(settings.has_file());
  EXPECT_EQ("/usr/local/etc/default/tolv", settings.path());
  EXPECT_STREQ("A", settings.Get("TOLV_HIDE"));
  EXPECT_EQ(SettingOrigin::Layer::kEnvironment,
            settings.OriginOf("TOLV_HIDE").layer);
}

}  // namespace
}  // namespace run
