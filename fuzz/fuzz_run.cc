// A whole run, as main puts it together, on a node made from the input:
// its configuration, header file and caller log.  Whatever they hold, the
// run must end normally or with one of the program's error numbers, leave
// every file closed, change no file but the display file (and a caller log
// it had to create, left empty), send the terminal no control code but its
// own, end with the exit status of its end, and leave one plain line on
// standard error after a failure or the usage screen and none otherwise.
//
// Input: one byte of set-up (bits 0-1: the terminal; all four high bits
// set: no node number), then TOLV1.CFG, HEADER.TXT and CALLERS.LOG with
// kNodeSeparator between them.  Without a third part there is no caller log.
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "failure/run_error.h"
#include "fuzz/fuzz_checks.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_environment.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/fakes/memory_settings_reader.h"
#include "platform/fakes/recording_standard_streams.h"
#include "platform/fakes/recording_terminal.h"
#include "run/driver.h"
#include "run/failure_path.h"
#include "run/node_config.h"
#include "run/settings.h"
#include "text/file_name.h"
#include "text/file_table.h"

namespace {

constexpr std::string_view kConfig = "TOLV1.CFG";
constexpr std::string_view kHeader = "HEADER.TXT";
constexpr std::string_view kLog = "CALLERS.LOG";
// A disk is finite: a full one must end the run with 61 like any other
// refusal, and 64 KB holds far more than a node's display file.
constexpr std::size_t kFreeSpace = 64 * 1024;

platform::RecordingTerminal TerminalFor(std::uint8_t setup) {
  switch (setup & 3) {
    case 0:
      return platform::RecordingTerminal(80, 25, true);
    case 1:
      return platform::RecordingTerminal(80, 25, false);
    case 2:
      return platform::RecordingTerminal(40, 25, true);
    default:
      return platform::RecordingTerminal(80, 25, true, false);
  }
}

// The settings the run will read, when the configuration can be read at
// all; read the same way, from a copy of the node.
std::optional<run::RunConfig> ConfigOf(std::string_view config) {
  platform::MemoryFileSystem disk;
  disk.SetFile(kConfig, config);
  text::FileTable files(disk);
  try {
    run::ConfigRead read;
    text::FileName name = files.Resolve(run::ConfigFileName("1"));
    files.DecideRights(&name, Position::kConfigOwner);
    return run::ReadNodeConfig(files, name, &read);
  } catch (const RunFailure&) {
    return std::nullopt;
  }
}

// The console's reset, which CheckTerminalBytes allows only first, and its
// end on a fresh line, allowed only last.
constexpr std::string_view kReset = "\x1b[0m\x1b(B\x0f";
constexpr std::string_view kFreshLine = "\r\n";

// Only the console's own sequences: ESC [ r ; c H, ESC [ H, ESC [ 2 J.
bool IsOwnSequence(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\x1b[H") return true;
  if (bytes.substr(0, 4) == "\x1b[2J") return true;
  if (bytes.substr(0, 2) != "\x1b[") return false;
  std::size_t i = 2;
  for (int field = 0; field < 2; ++field) {
    const std::size_t digits_start = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i == digits_start || i - digits_start > 2) return false;
    if (i == bytes.size()) return false;
    if (bytes[i] != (field == 0 ? ';' : 'H')) return false;
    ++i;
  }
  return true;
}

void CheckTerminalBytes(std::string_view written, bool is_utf8) {
  if (written.substr(0, kReset.size()) == kReset) {
    written.remove_prefix(kReset.size());
  }
  if (written.ends_with(kFreshLine)) written.remove_suffix(kFreshLine.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(written[i]);
    if (byte == 0x1b) {
      FUZZ_CHECK(IsOwnSequence(written.substr(i)));
      continue;
    }
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7f);
    FUZZ_CHECK(is_utf8 || byte < 0x80);
    // No C1 control code (U+0080 to U+009F) in UTF-8 either.
    if (byte == 0xc2 && i + 1 < written.size()) {
      FUZZ_CHECK(static_cast<unsigned char>(written[i + 1]) >= 0xa0);
    }
  }
}

// The places that stand for the lines of the display file, where a write
// that stops short is reported.
bool IsAWriteOfTheDisplayFile(Position position) {
  switch (position) {
    case Position::kDisplayOpeningMarker:
    case Position::kHeaderWriteLine:
    case Position::kScanWriteCallerLine:
    case Position::kDropWriteLine:
    case Position::kTrailerBlankLine:
    case Position::kTrailerCreditLine:
    case Position::kTrailerContactLine:
    case Position::kTrailerClosingMarker:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t setup = data[0];
  platform::MemoryFileSystem disk;
  fuzz::MakeNode(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
      &disk);
  const std::string config_text = disk.Contents(kConfig);
  disk.SetFreeSpace(kFreeSpace);
  std::map<std::string, std::string, std::less<>> before;
  for (std::string_view name : {kConfig, kHeader, kLog}) {
    if (disk.Exists(name)) before[std::string(name)] = disk.Contents(name);
  }
  const std::vector<std::string> arguments =
      (setup & 0xf0) == 0xf0 ? std::vector<std::string>{}
                             : std::vector<std::string>{"1"};

  platform::RecordingTerminal terminal = TerminalFor(setup);
  // Standard error is a log, so every failure must leave exactly one error
  // line there, last, after any warning it met (each a line of its own),
  // and nothing else may.
  platform::RecordingStandardStreams streams;
  const platform::MemoryEnvironment process_environment;
  run::Settings environment(process_environment);
  platform::MemorySettingsReader settings_files;
  const platform::FixedClock clock;
  bool has_failed = false;
  std::optional<RunFailure> failed;
  {
    console::Console console(terminal);
    text::FileTable files(disk);
    const run::RunContext context{files,       console, streams,
                                  environment, clock,   settings_files};
    run::NodeRunProgress record;
    run::ExitStatus status;
    try {
      status = run::Run(arguments, context, {}, &record);
    } catch (const RunFailure& failure) {
      FUZZ_CHECK(fuzz::IsProgramErrorNumber(failure.error_number));
      has_failed = true;
      failed = failure;
      status = run::ReportFailure(failure, context, record);
    } catch (const std::bad_alloc&) {
      has_failed = true;
      status = run::ReportFailure(
          FailureAt(ErrorNumber::kOutOfMemory, Position::kAnywhere), context,
          record);
    }
    console.Finish();
    FUZZ_CHECK(status == (has_failed          ? run::ExitStatus::kFailed
                          : arguments.empty() ? run::ExitStatus::kUsage
                                              : run::ExitStatus::kDone));
    FUZZ_CHECK(streams.output().empty());
    const std::string& error = streams.error();
    FUZZ_CHECK(has_failed || arguments.empty() ? !error.empty()
                                               : error.empty());
    FUZZ_CHECK(error.empty() || error.back() == '\n');
    for (std::size_t at = 0; at < error.size();) {
      const std::size_t end = error.find('\n', at);
      const std::string_view line(error.data() + at, end - at);
      const bool is_last = end == error.size() - 1;
      FUZZ_CHECK(line.starts_with("tolv: "));
      FUZZ_CHECK(is_last != line.starts_with("tolv: warning: "));
      at = end + 1;
    }
    for (const char c : error) {
      FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7f));
    }
    FUZZ_CHECK(disk.open_count() == 0);
    const console::Screen& screen = console.screen();
    FUZZ_CHECK(screen.row() >= 1 && screen.row() <= 25);
    FUZZ_CHECK(screen.column() >= 1 && screen.column() <= screen.width());
  }
  CheckTerminalBytes(terminal.written(), terminal.is_utf8());

  // The files: only the display file is written; a missing caller log may
  // be created, and stays empty.
  const std::optional<run::RunConfig> config =
      arguments.empty() ? std::nullopt : ConfigOf(config_text);
  if (!config) {
    FUZZ_CHECK(disk.changed_names().empty());
    return 0;
  }
  const std::string display = text::NormalizedFileName(config->DisplayFilePath);
  const std::string log = text::NormalizedFileName(config->CallerLogPath);
  for (const std::string& name : disk.changed_names()) {
    if (name == display) continue;
    FUZZ_CHECK(name == log && before.count(name) == 0);
    FUZZ_CHECK(disk.Contents(name).empty());
  }
  // The display file is never one of the files the run reads.
  const std::string header = text::NormalizedFileName(config->HeaderFilePath);
  for (const auto& [name, contents] : before) {
    const bool is_read = name == kConfig || name == log || name == header;
    if (is_read || name != display) {
      FUZZ_CHECK(disk.Contents(name) == contents);
    }
  }
  // The display file is whole after a good run.  A run that fails before
  // it has every line leaves it as it was, or empty where the run made it;
  // only a write that stops short (a full disk) leaves what it stored.
  const std::string written = disk.Contents(display);
  if (!has_failed) {
    FUZZ_CHECK(written.rfind("{NS\r\n", 0) == 0);
    FUZZ_CHECK(written.size() >= 5 &&
               written.compare(written.size() - 5, 5, "{PB\r\n") == 0);
  } else if (!failed || !IsAWriteOfTheDisplayFile(failed->position())) {
    const auto it = before.find(display);
    FUZZ_CHECK(written == (it != before.end() ? it->second : ""));
  } else {
    FUZZ_CHECK(failed->error() == ErrorNumber::kDiskFull);
    FUZZ_CHECK(std::string_view("{NS\r\n").starts_with(written.substr(0, 5)));
  }
  return 0;
}
