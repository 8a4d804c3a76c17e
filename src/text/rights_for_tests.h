// Test helper: the run's rights decided, as a configuration's name decides
// them, so that a test's table may open files without a run's steps.
#ifndef SRC_TEXT_RIGHTS_FOR_TESTS_H_
#define SRC_TEXT_RIGHTS_FOR_TESTS_H_

#include "platform/fakes/memory_file_system.h"
#include "text/file_table.h"

namespace text {

inline void DecideRights(platform::MemoryFileSystem& disk, FileTable& files) {
  disk.SetFile("RIGHTS.CFG", "");
  FileName config = files.Resolve("RIGHTS.CFG");
  files.DecideRights(&config, Position::kConfigOwner);
}

}  // namespace text

#endif  // SRC_TEXT_RIGHTS_FOR_TESTS_H_
