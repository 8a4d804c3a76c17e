// What a check says of a name: where it comes to on the host, through which
// drive letter, or why it leads nowhere.
#ifndef SRC_CHECK_NAME_FINDINGS_H_
#define SRC_CHECK_NAME_FINDINGS_H_

#include "check/findings.h"
#include "failure/position.h"
#include "text/file_name.h"

namespace check {

/// "caller log (item 1): "C:\LOG" comes to /bbs/drive_c/LOG through
/// TOLV_DRIVE_C=/bbs/drive_c", or why the name leads nowhere and what
/// opening it then fails with.  `item` 0 leaves out "(item N)".
void DescribeName(FileRole role, int item, const text::FileName& name,
                  const CheckContext& context, Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_NAME_FINDINGS_H_
