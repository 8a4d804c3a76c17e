// The files a slip in a caller log's name was likely meant to name: beside
// it, a name one slip of the key away, holding something.
#ifndef SRC_RUN_MEANT_FILES_H_
#define SRC_RUN_MEANT_FILES_H_

#include "platform/file_probes.h"
#include "platform/file_system.h"
#include "run/report_text.h"

namespace run {

/// Appends "; did you mean CALLERS.LOG (2,624 bytes)?" for up to three
/// disk files beside `log` that hold something and whose names differ from
/// its by one slip (text/one_slip.h), in byte order; true when it named
/// any.  Opens nothing: the directory's names and each name's lookup tell
/// it (`probes`).
bool AppendMeantFiles(const platform::HostPath& log,
                      platform::FileProbes& probes, ReportText* line);

}  // namespace run

#endif  // SRC_RUN_MEANT_FILES_H_
