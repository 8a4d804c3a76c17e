// tolv: lists a board's most recent callers in a display file.
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/host_file_system.h"
#include "platform/host_process.h"
#include "platform/host_standard_streams.h"
#include "platform/host_terminal.h"
#include "run/driver.h"
#include "run/emergency_reserve.h"
#include "text/file_table.h"

int main(int argc, char** argv) {
  platform::IgnoreSignalsOfFailedWrites();
  // None of these takes memory from the heap, so the failure path can
  // report even a run that finds none left.
  platform::HostFileSystem file_system;
  platform::HostTerminal terminal;
  platform::HostStandardStreams streams;
  console::Console console(terminal);
  text::FileTable files(file_system);
  constexpr RunFailure kOutOfMemory =
      FailureAt(ErrorNumber::kOutOfMemory, Position::kOutOfMemory);
  run::ExitStatus status;
  try {
    status = !run::KeepMemoryReserve()
                 ? run::ReportFailure(kOutOfMemory, files, console, streams)
                 : run::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0),
                                                     argv + argc),
                            files, console, streams);
  } catch (const RunFailure& failure) {
    status = run::ReportFailure(failure, files, console, streams);
  } catch (const std::bad_alloc&) {
    status = run::ReportFailure(kOutOfMemory, files, console, streams);
  }
  // Every end waits for the bell's tone, so a batch file that starts the
  // next program at once does not cut it short.
  console.Finish();
  return static_cast<int>(status);
}
