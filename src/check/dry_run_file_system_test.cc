#include "check/dry_run_file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_file_system.h"
#include "run/node_for_tests.h"
#include "run/node_run.h"
#include "text/file_table.h"

namespace check {
namespace {

using run::CommandLine;
using run::NodeRunProgress;

std::string Logon(const std::string& name) {
  std::string record = name + " on at 01:02:03 from TOWN,  2400 BAUD,N";
  record.resize(64, ' ');
  return record;
}

// A node on a disk in memory: its configuration, header and caller log.
void MakeNode(platform::MemoryFileSystem& disk, const std::string& config) {
  disk.SetFile("TOLV1.CFG", config);
  disk.SetFile("HEAD.TXT", "Top\r\n");
  // Each logon followed by the record that continues it.
  disk.SetFile("CALLERS.LOG", Logon("AL") + std::string(64, ' ') + Logon("BO"));
}

// The node's steps on `files`; the failure, if any.
std::optional<RunFailure> RunSteps(text::FileTable& files,
                                   NodeRunProgress* progress,
                                   CommandLine command_line = {}) {
  const platform::FixedClock clock{run::NodeForTests::kNow};
  return FailureOf([&] {
    run::DecideRights(files, "1", &progress->files);
    run::RunNode(command_line, "1", files, clock, progress);
  });
}

// The list as the display file has it.
std::vector<std::string> Listed(const NodeRunProgress& progress) {
  std::vector<std::string> lines;
  for (const callerlog::ListEntry& entry : progress.list.entries) {
    lines.push_back(callerlog::DisplayLineOf(entry));
  }
  return lines;
}

TEST(DryRunFileSystem, TakesTheRunsStepsAndChangesNothing) {
  platform::MemoryFileSystem real_disk;
  MakeNode(real_disk, "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  real_disk.SetFile("OUT.BBS", "{NS\r\nyesterday's list\r\n");
  text::FileTable real_files(real_disk);
  NodeRunProgress run;
  ASSERT_FALSE(RunSteps(real_files, &run));

  platform::MemoryFileSystem disk;
  MakeNode(disk, "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  disk.SetFile("OUT.BBS", "{NS\r\nyesterday's list\r\n");
  DryRunFileSystem dry(disk);
  text::FileTable files(dry);
  NodeRunProgress check;
  ASSERT_FALSE(RunSteps(files, &check));

  // What a run lists, read where a run reads it.
  EXPECT_EQ(2u, Listed(check).size());
  EXPECT_EQ(Listed(run), Listed(check));
  EXPECT_EQ(run.config_read.items, check.config_read.items);
  // Nothing written, cut, made or held, and every host file closed.
  EXPECT_TRUE(disk.changed_names().empty());
  EXPECT_TRUE(disk.writes().empty());
  EXPECT_TRUE(disk.held_names().empty());
  EXPECT_EQ("{NS\r\nyesterday's list\r\n", disk.Contents("OUT.BBS"));
  EXPECT_EQ(0u, disk.open_count());
  EXPECT_TRUE(dry.passed_over().empty());
}

TEST(DryRunFileSystem, AMissingLogIsReadAsEmptyAndNotMade) {
  platform::MemoryFileSystem disk;
  MakeNode(disk, "NEW.LOG,OUT.BBS,HEAD.TXT,10,1");
  DryRunFileSystem dry(disk);
  text::FileTable files(dry);
  NodeRunProgress check;
  ASSERT_FALSE(RunSteps(files, &check));
  EXPECT_TRUE(Listed(check).empty());
  EXPECT_FALSE(disk.Exists("NEW.LOG"));
  EXPECT_FALSE(disk.Exists("OUT.BBS"));
  EXPECT_TRUE(disk.changed_names().empty());

  // Where the log could not be made, the run fails as it would.
  disk.FailOpensOf("NEW.LOG", ErrorNumber::kAccessRefused);
  text::FileTable refused(dry);
  const std::optional<RunFailure> failure = RunSteps(refused, &check);
  ASSERT_TRUE(failure);
  EXPECT_EQ(75, failure->error_number);
  EXPECT_EQ(static_cast<int>(Position::kLogOpen), failure->program_position);
}

TEST(DryRunFileSystem, RefusesWhatTheHostWouldRefuseWithoutOpeningIt) {
  for (const char* refused : {"OUT.BBS", "WEB.JSON"}) {
    SCOPED_TRACE(refused);
    platform::MemoryFileSystem disk;
    MakeNode(disk, "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
    disk.FailOpensOf(refused, ErrorNumber::kAccessRefused);
    DryRunFileSystem dry(disk);
    text::FileTable files(dry);
    NodeRunProgress check;
    CommandLine command_line;
    command_line.json_file = "WEB.JSON";
    const std::optional<RunFailure> failure =
        RunSteps(files, &check, command_line);
    ASSERT_TRUE(failure);
    EXPECT_EQ(75, failure->error_number);
    EXPECT_FALSE(disk.Exists("WEB.JSON"));
    EXPECT_TRUE(disk.changed_names().empty());
  }
}

TEST(DryRunFileSystem, APipeOrDeviceIsNeverRead) {
  platform::MemoryFileSystem disk;
  MakeNode(disk, "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  disk.SetDevice("HEAD.TXT", "Top\r\n");
  disk.SetDevice("OUT.BBS", "");
  DryRunFileSystem dry(disk);
  text::FileTable files(dry);
  NodeRunProgress check;
  ASSERT_FALSE(RunSteps(files, &check));
  for (const platform::MemoryFileSystem::Read& read : disk.reads()) {
    EXPECT_NE("HEAD.TXT", read.name);
  }
  EXPECT_EQ("Top\r\n", disk.Contents("HEAD.TXT"));
  EXPECT_EQ((std::vector<std::string>{"OUT.BBS", "HEAD.TXT"}),
            dry.passed_over());
  EXPECT_EQ(2u, Listed(check).size());
  EXPECT_TRUE(disk.changed_names().empty());
}

}  // namespace
}  // namespace check
