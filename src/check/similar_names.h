// A guess at the file a caller log's name was meant to be: a file beside
// it whose name differs by a slip of one key.
#ifndef SRC_CHECK_SIMILAR_NAMES_H_
#define SRC_CHECK_SIMILAR_NAMES_H_

#include <string_view>

#include "check/findings.h"
#include "platform/file_probes.h"
#include "platform/file_system.h"

namespace check {

/// "; did you mean CALLERS.LOG (1,856 bytes)?" (up to three, in byte
/// order, "or" between them) of the disk files in the directory of `log`
/// that hold something and whose names differ from its name by one slip,
/// the file `log` leads to left out; true when there is one.  Nothing when
/// the directory can't be listed.  Lists the directory of `files`: look
/// only once the log is already odd.
bool AppendMeantFiles(const platform::HostPath& log,
                      platform::FileSystem& files, platform::FileProbes& probes,
                      ReportText* line);

}  // namespace check

#endif  // SRC_CHECK_SIMILAR_NAMES_H_
