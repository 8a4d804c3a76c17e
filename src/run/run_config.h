// The five settings of a node, as its configuration file gives them.
#ifndef SRC_RUN_RUN_CONFIG_H_
#define SRC_RUN_RUN_CONFIG_H_

#include <string>

namespace run {

// The field names are the board's own names for the settings.
struct RunConfig {
  std::string CallerLogPath;    // the caller log to scan
  std::string DisplayFilePath;  // the display file to write
  std::string HeaderFilePath;   // copied into the display file's head
  // Kept as read, in single precision: the count is compared exactly with
  // the lines shown, the blank lines are rounded where they are written.
  float CallerCount = 0;
  float BlankLineCount = 0;
};

}  // namespace run

#endif  // SRC_RUN_RUN_CONFIG_H_
