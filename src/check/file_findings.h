// What a check says of a file: whether it is there and may be read or
// written, and what its bytes tell of how a run will read it.  Nothing here
// opens a file for writing, creates one or waits: a pipe or a device is
// named, never opened.
#ifndef SRC_CHECK_FILE_FINDINGS_H_
#define SRC_CHECK_FILE_FINDINGS_H_

#include "check/findings.h"
#include "failure/position.h"
#include "text/file_name.h"

namespace check {

/// Whether the file of `role` is there and may be read (the display file:
/// written; the caller log: how long it is), and for the configuration and
/// the header what their line ends make of their items.  Nothing for a name
/// that leads nowhere: DescribeName has said why.
void DescribeFile(FileRole role, const text::FileName& name,
                  const CheckContext& context, Findings* findings);

/// --json's file: whether it may be replaced whole.
void DescribeJsonFile(const text::FileName& name, const CheckContext& context,
                      Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_FILE_FINDINGS_H_
