// What a run works with: the host's objects in the program, a test's fakes
// in a test.  Each must outlive the run.
#ifndef SRC_RUN_RUN_CONTEXT_H_
#define SRC_RUN_RUN_CONTEXT_H_

#include "console/console.h"
#include "platform/clock.h"
#include "platform/settings_reader.h"
#include "platform/standard_streams.h"
#include "run/settings.h"
#include "text/file_table.h"

namespace run {

struct RunContext {
  text::FileTable& files;
  console::Console& console;
  platform::StandardStreams& streams;
  // The process's environment, then the settings file once it is read
  // (TakeSettings, run/board_settings.h).
  Settings& environment;
  const platform::Clock& clock;
  platform::SettingsReader& settings_reader;
};

}  // namespace run

#endif  // SRC_RUN_RUN_CONTEXT_H_
