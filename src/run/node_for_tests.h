// Test helper: the machine of one run, in memory (its disk, a terminal
// drawn on or not, standard error on it or not, the standard streams, the
// environment and the settings files, and the clock), and the program run
// on it as main runs it.
#ifndef SRC_RUN_NODE_FOR_TESTS_H_
#define SRC_RUN_NODE_FOR_TESTS_H_

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_environment.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/fakes/memory_settings_reader.h"
#include "platform/fakes/recording_standard_streams.h"
#include "platform/fakes/recording_terminal.h"
#include "run/driver.h"
#include "run/failure_path.h"
#include "run/run_context.h"
#include "run/settings.h"
#include "text/file_table.h"

namespace run {

struct NodeForTests {
  /// 2026-12-24 20:17:37 UTC, the time a test's lists are made.
  static constexpr std::int64_t kNow = 1798143457;

  explicit NodeForTests(bool is_drawn = true,
                        bool is_error_on_the_terminal = false)
      : terminal(80, 25, true, is_drawn, is_error_on_the_terminal) {}
  NodeForTests(const NodeForTests&) = delete;
  NodeForTests& operator=(const NodeForTests&) = delete;

  RunContext context() {
    return {files, console, streams, settings, clock, settings_files};
  }

  /// Runs as main does, with `checks` for --check: a failure is reported
  /// and every file closed.
  ExitStatus Program(std::vector<std::string> arguments, Checks checks = {}) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return RunAndReport(argv, context(), checks);
  }

  /// A row of the console's screen, less its trailing spaces.
  std::string Row(int row) const {
    std::string text = console.screen().RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  platform::MemoryFileSystem disk;
  platform::RecordingTerminal terminal;
  platform::RecordingStandardStreams streams;
  platform::MemoryEnvironment environment;  // the process's
  // No settings file unless a test puts one (at build_texts::kSettingsFile,
  // or where it names one); `settings` is what the run filled in.
  platform::MemorySettingsReader settings_files;
  Settings settings{environment};
  platform::FixedClock clock{kNow};
  console::Console console{terminal};
  text::FileTable files{disk};
};

}  // namespace run

#endif  // SRC_RUN_NODE_FOR_TESTS_H_
