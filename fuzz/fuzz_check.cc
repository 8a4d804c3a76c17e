// tolv --check on a node made from the input, and a run on a copy of the
// same node.  Whatever the node holds, the check must change nothing, draw
// nothing, write only plain one-line findings ending with a summary, and
// tell what the run then does: the lines it lists when it succeeds, the
// error and the place when it fails.
//
// Input: as fuzz_run's (one byte of set-up, ignored here, then TOLV1.CFG,
// HEADER.TXT and CALLERS.LOG with kNodeSeparator between them; without a third
// part there is no caller log).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/node_check.h"
#include "console/console.h"
#include "failure/run_error.h"
#include "fuzz/fuzz_checks.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_environment.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/fakes/memory_settings_reader.h"
#include "platform/fakes/recording_standard_streams.h"
#include "platform/fakes/recording_terminal.h"
#include "run/board_texts.h"
#include "run/failure_path.h"
#include "run/node_run.h"
#include "run/report_text.h"
#include "run/settings.h"
#include "text/file_table.h"

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  FUZZ_CHECK(start == text.size());  // every line ended
  return lines;
}

// What the run lists, or how it fails: the node's steps on the disk.
struct Outcome {
  std::vector<std::string> listed;  // as the check shows them
  std::optional<RunFailure> failure;
};

Outcome RunOn(platform::MemoryFileSystem& disk) {
  text::FileTable files(disk);
  const platform::FixedClock clock;
  run::NodeRunProgress record;
  run::ReadBoardTexts(platform::MemoryEnvironment(), &record.texts);
  Outcome outcome;
  try {
    run::DecideRights(files, "1", &record.files);
    run::RunNode({}, "1", files, clock, &record);
  } catch (const RunFailure& failure) {
    outcome.failure = failure;
    return outcome;
  }
  for (const callerlog::ListEntry& entry : record.list.entries) {
    run::ReportText shown;
    shown.Append("listed: ");
    shown.AppendEscaped(callerlog::DisplayLineOf(entry));
    outcome.listed.emplace_back(shown.view());
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  platform::MemoryFileSystem disk;
  fuzz::MakeNode(rest, &disk);
  platform::RecordingTerminal terminal;
  platform::RecordingStandardStreams streams;
  const platform::MemoryEnvironment process_environment;
  run::Settings environment(process_environment);
  platform::MemorySettingsReader settings_files;
  const platform::FixedClock clock;
  run::ExitStatus status;
  {
    console::Console console(terminal);
    text::FileTable files(disk);
    std::string check = "--check";
    std::string node = "1";
    char* arguments[] = {check.data(), node.data()};
    status = run::RunAndReport(
        arguments,
        {files, console, streams, environment, clock, settings_files},
        {check::CheckNode});
  }
  FUZZ_CHECK(status == run::ExitStatus::kDone ||
             status == run::ExitStatus::kFailed);
  FUZZ_CHECK(streams.error().empty());
  FUZZ_CHECK(terminal.written().empty());
  FUZZ_CHECK(disk.changed_names().empty() && disk.writes().empty());
  FUZZ_CHECK(disk.held_names().empty() && disk.open_count() == 0);
  for (const char c : streams.output()) {
    FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7f));
  }
  const std::vector<std::string> said = LinesOf(streams.output());
  FUZZ_CHECK(!said.empty() && said.back().rfind("summary: ", 0) == 0);
  std::vector<std::string> listed;
  for (const std::string& line : said) {
    if (line.rfind("listed: ", 0) == 0) listed.push_back(line);
  }

  // The run, on the same node.
  platform::MemoryFileSystem copy;
  fuzz::MakeNode(rest, &copy);
  const Outcome run = RunOn(copy);
  const std::string& summary = said.back();
  if (!run.failure) {
    FUZZ_CHECK(summary.rfind("summary: a run would succeed", 0) == 0);
    FUZZ_CHECK(listed == run.listed);
  } else {
    const std::string failed =
        "summary: a run would fail with error " +
        std::to_string(run.failure->error_number) + " at position " +
        std::to_string(run.failure->program_position) + ": ";
    FUZZ_CHECK(summary.rfind(failed, 0) == 0);
    FUZZ_CHECK(listed.empty());
    FUZZ_CHECK(status == run::ExitStatus::kFailed);
  }
  return 0;
}
