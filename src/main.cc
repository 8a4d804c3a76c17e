// tolv: lists a board's most recent callers in a display file.
#include <span>

#include "check/node_check.h"
#include "console/console.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_process.h"
#include "platform/host/host_settings_reader.h"
#include "platform/host/host_standard_streams.h"
#include "platform/host/host_terminal.h"
#include "run/failure_path.h"
#include "run/settings.h"
#include "text/file_table.h"

int main(int argc, char** argv) {
  platform::IgnoreSignalsOfFailedWrites();
  // None of these takes memory from the heap, so the failure path can
  // report even a run that finds none left.
  const platform::HostEnvironment process_environment;
  // The environment, then the board's settings file once the run reads it.
  run::Settings environment(process_environment);
  platform::HostSettingsReader settings_reader;
  const platform::HostClock clock;
  platform::HostFileSystem file_system(environment);
  platform::HostTerminal terminal(environment);
  platform::HostStandardStreams streams(environment);
  console::Console console(terminal);
  text::FileTable files(file_system);
  const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
  return static_cast<int>(run::RunAndReport(
      arguments.empty() ? arguments : arguments.subspan(1),
      {files, console, streams, environment, clock, settings_reader},
      {check::CheckNode}));
}
