// tolv: lists a board's most recent callers in a display file.
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/host_file_system.h"
#include "platform/host_terminal.h"
#include "run/driver.h"
#include "text/file_table.h"

int main(int argc, char** argv) {
  platform::HostFileSystem file_system;
  platform::HostTerminal terminal;
  console::Console console(terminal);
  text::FileTable files(file_system);
  try {
    run::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
             files, console);
  } catch (const RunFailure& failure) {
    run::ReportFailure(failure, files, console);
  } catch (const std::bad_alloc&) {
    run::ReportFailure({7, static_cast<int>(Position::kOutOfMemory)}, files,
                       console);
  }
  // Every end waits for the bell's tone, so a batch file that starts the
  // next program at once does not cut it short.
  console.Finish();
  return 0;
}
