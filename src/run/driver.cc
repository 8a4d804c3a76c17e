#include "run/driver.h"

#include <string>

#include "callerlog/backward_scan.h"
#include "run/display_file.h"
#include "run/node_config.h"
#include "run/run_config.h"
#include "text/text.h"

namespace run {
namespace {

void ShowUsage(console::Console& console) {
  console.ClearScreen();
  // The bell alone on row 1: it sounds and leaves the row empty.
  console.PrintText("\a");
  console.PrintLineEnd();
  console.PrintText("You MUST Include your NODE Number in the command line!!!");
  console.PrintLineEnd();
  console.PrintLineEnd();
  console.PrintText("I.E.  TOLV0425 1 ");
  console.PrintLineEnd();
}

}  // namespace

void Run(const std::vector<std::string>& arguments, text::FileTable& files,
         console::Console& console) {
  console.ClearScreen();
  const std::string pad_spaces = text::TextSpaces(80, Position::kPadSpaces);
  const std::string node_number = NodeNumber(arguments);
  if (text::TextEquals(node_number, "")) {
    ShowUsage(console);
    return;
  }
  const std::string config_file_name = ConfigFileName(node_number);
  const RunConfig config = ReadNodeConfig(files, config_file_name);
  WriteDisplayHead(files, config, config_file_name);
  console.ShowBanner();
  callerlog::BackwardScan(files, console, config.CallerLogPath,
                          config.CallerCount, pad_spaces, {});
  WriteDisplayTrailer(files, config);
}

void ReportFailure(const RunFailure& failure, text::FileTable& files,
                   console::Console& console) {
  console.PrintLineEnd();
  // One PrintText, so the report stays on one row.
  console.PrintText(
      "Error " + std::to_string(failure.error_number) +
      " at position: " + std::to_string(failure.program_position));
  files.CloseAllQuietly();
}

}  // namespace run
