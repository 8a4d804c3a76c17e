#include "run/setting_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/memory_environment.h"

namespace run {
namespace {

TEST(SettingNames, KnowsEveryNameTolvReads) {
  for (const char* name :
       {"TOLV_FILE_CREDIT", "TOLV_FILE_CONTACT", "TOLV_CONSOLE_CREDIT",
        "TOLV_CONSOLE_CONTACT", "TOLV_HIDE", "TOLV_SPEED_NAMES",
        "TOLV_SETTINGS", "TOLV_DRIVE_A", "TOLV_DRIVE_Z", "TOLV_DRIVE_c"}) {
    EXPECT_TRUE(IsSettingName(name)) << name;
  }
  for (const char* name : {"TOLV_DRIVE_", "TOLV_DRIVE_1", "TOLV_DRIVE_CC",
                           "TOLV_hide", "TOLV_FILE_CREDT", "PATH"}) {
    EXPECT_FALSE(IsSettingName(name)) << name;
  }
}

TEST(SettingNames, WarnsOfEachNameThatIsNoneWithTheLikelyOne) {
  platform::MemoryEnvironment process;
  process.Set("TOLV_HDIE", "SYSOP");
  process.Set("TOLV_HIDE", "SYSOP");
  process.Set("TOLV_COLOURS", "on");
  process.Set("TOLV_DRIVE_d", "/");
  process.Set("PATH", "/bin");  // no TOLV_ name: none of tolv's business
  Settings settings(process);
  settings.TakeFile("/etc/default/tolv", SettingsNamedBy::kInstall,
                    {{"TOLV_FILE_CREDT", "x", 3},
                     {"TOLV_FILE_CREDIT", "x", 4},
                     {"tolv_hide", "x", 5},
                     {"TOVL_DRIVE_C", "/", 6},
                     {"TOLV_SETTINGS", "/elsewhere", 7},
                     {"LANG", "C", 8}});
  EXPECT_EQ(
      (std::vector<std::string>{
          "TOLV_FILE_CREDT is no setting of tolv; did you mean "
          "TOLV_FILE_CREDIT? (/etc/default/tolv, line 3)",
          "tolv_hide is no setting of tolv; did you mean TOLV_HIDE? "
          "(/etc/default/tolv, line 5)",
          "TOVL_DRIVE_C is no setting of tolv; did you mean TOLV_DRIVE_C? "
          "(/etc/default/tolv, line 6)",
          "TOLV_SETTINGS in a settings file names no other file "
          "(/etc/default/tolv, line 7): set it in the environment, or give "
          "--settings FILE",
          "LANG is no setting of tolv (/etc/default/tolv, line 8): tolv "
          "--help lists its settings",
          "TOLV_COLOURS is no setting of tolv (in the environment): tolv "
          "--help lists its settings",
          "TOLV_HDIE is no setting of tolv; did you mean TOLV_HIDE? (in the "
          "environment)",
      }),
      SettingWarnings(settings));
}

TEST(SettingNames, GuessesNoNameWhereTwoAreAsNear) {
  platform::MemoryEnvironment process;
  // One edit from TOLV_DRIVE_A and from TOLV_DRIVE_B alike.
  process.Set("TOLV_DRIVE_AB", "/");
  Settings settings(process);
  EXPECT_EQ((std::vector<std::string>{
                "TOLV_DRIVE_AB is no setting of tolv (in the environment): "
                "tolv --help lists its settings"}),
            SettingWarnings(settings));
}

}  // namespace
}  // namespace run
