// What a run works with: the host's objects in the program, a test's fakes
// in a test.  Each must outlive the run.
#ifndef SRC_RUN_RUN_CONTEXT_H_
#define SRC_RUN_RUN_CONTEXT_H_

#include "console/console.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/standard_streams.h"
#include "text/file_table.h"

namespace run {

struct RunContext {
  text::FileTable& files;
  console::Console& console;
  platform::StandardStreams& streams;
  const platform::Environment& environment;
  const platform::Clock& clock;
};

}  // namespace run

#endif  // SRC_RUN_RUN_CONTEXT_H_
