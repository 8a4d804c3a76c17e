#include "run/board_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "build_texts.h"
#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/fakes/memory_settings_reader.h"
#include "text/rights_for_tests.h"

namespace run {
namespace {

struct Board {
  std::optional<std::string> Read(std::optional<std::string> named = {}) {
    if (!table.has_opener()) text::DecideRights(disk, table);
    return ReadSettings(named, table.opener(Position::kAnywhere), files,
                        &settings);
  }

  platform::MemoryFileSystem disk;
  text::FileTable table{disk};
  platform::MemoryEnvironment process;
  platform::MemorySettingsReader files;
  Settings settings{process};
};

TEST(BoardSettings, TheOptionThenTheEnvironmentThenTheInstallNameTheFile) {
  struct Case {
    const char* what;
    std::optional<std::string> option;
    const char* variable;  // TOLV_SETTINGS, or null
    std::string read;
    SettingsNamedBy named_by;
  };
  const Case kCases[] = {
      {"none named",
       {},
       nullptr,
       build_texts::kSettingsFile,
       SettingsNamedBy::kInstall},
      {"TOLV_SETTINGS",
       {},
       "board2.env",
       "board2.env",
       SettingsNamedBy::kEnvironment},
      {"--settings over it", "/srv/b3", "board2.env", "/srv/b3",
       SettingsNamedBy::kOption},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Board board;
    for (const std::string& path :
         {std::string(build_texts::kSettingsFile), std::string("board2.env"),
          std::string("/srv/b3")}) {
      board.files.Put(path, "TOLV_HIDE=" + path + "\n");
    }
    if (c.variable != nullptr) board.process.Set("TOLV_SETTINGS", c.variable);
    EXPECT_EQ(std::nullopt, board.Read(c.option));
    EXPECT_TRUE(board.settings.has_file());
    EXPECT_EQ(c.read, board.settings.path());
    EXPECT_EQ(c.named_by, board.settings.named_by());
    EXPECT_EQ(c.read, board.settings.Get("TOLV_HIDE"));
    EXPECT_EQ(1u, board.files.read_paths().size());
  }
}

TEST(BoardSettings, AMissingInstallsFileIsNoneAndANamedOneARefusal) {
  Board none;
  none.process.Set("TOLV_HIDE", "SYSOP");
  EXPECT_EQ(std::nullopt, none.Read());
  EXPECT_FALSE(none.settings.has_file());
  EXPECT_EQ(build_texts::kSettingsFile, none.settings.path());
  EXPECT_STREQ("SYSOP", none.settings.Get("TOLV_HIDE"));

  Board named;
  EXPECT_EQ("tolv: settings file b2\\x0A.env (--settings) does not exist",
            named.Read("b2\n.env"));
  named.process.Set("TOLV_SETTINGS", "/srv/b2.env");
  EXPECT_EQ("tolv: settings file /srv/b2.env (TOLV_SETTINGS) does not exist",
            named.Read());
  named.process.Set("TOLV_SETTINGS", "");
  EXPECT_EQ("tolv: TOLV_SETTINGS is empty; it names the settings file to read",
            named.Read());
}

TEST(BoardSettings, AFileThatIsRefusedOrDoesNotReadIsARefusal) {
  const std::string path = build_texts::kSettingsFile;
  Board distrusted;
  distrusted.files.Refuse(path, ErrorNumber::kAccessRefused,
                          path + " may be written by everyone: chmod go-w");
  EXPECT_EQ("tolv: settings file " + path + ": " + path +
                " may be written by everyone: chmod go-w",
            distrusted.Read());

  Board unreadable;
  unreadable.files.Refuse(path, ErrorNumber::kAccessRefused, "");
  EXPECT_EQ("tolv: settings file " + path +
                " can't be read: access refused (error 75)",
            unreadable.Read());

  Board garbled;
  garbled.files.Put(path, "TOLV_HIDE=SYSOP\nTOLV_FILE_CREDIT\n");
  EXPECT_EQ("tolv: settings file " + path +
                ", line 2: no \"=\" after the name: a setting is NAME=VALUE",
            garbled.Read());
  EXPECT_FALSE(garbled.settings.has_file());
  EXPECT_EQ(nullptr, garbled.settings.Get("TOLV_HIDE"));
}

TEST(BoardSettings, ASystemsRefusalEndsTheRunNamingTheFile) {
  Board board;
  board.files.Refuse("/srv/b2.env", ErrorNumber::kTooManyFiles, "");
  const std::optional<RunFailure> failure =
      FailureOf([&] { board.Read("/srv/b2.env"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(67, failure->error_number);
  EXPECT_EQ(100, failure->program_position);
  EXPECT_EQ("settings file /srv/b2.env", failure->detail.refusal.view());
}

}  // namespace
}  // namespace run
