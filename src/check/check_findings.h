// The findings of a check of a node's set-up (node_check.h), one plain line
// each: what a name comes to on the host, whether the file is there and may
// be read or written, and what its bytes tell of how a run will read it.
// Nothing here opens a file for writing, creates one or waits: a pipe or a
// device is named, never opened.
#ifndef SRC_CHECK_CHECK_FINDINGS_H_
#define SRC_CHECK_CHECK_FINDINGS_H_

#include <string>
#include <string_view>

#include "failure/run_error.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "run/report_text.h"
#include "text/file_table.h"

namespace check {

using run::ReportText;

/// The lines of a check, in order, and how many tell of a likely mistake:
/// something a run goes on with but that is most likely a slip.
class Findings {
 public:
  void Add(const ReportText& line, bool is_likely_mistake = false);

  const std::string& text() const { return text_; }
  int likely_mistakes() const { return likely_mistakes_; }

 private:
  std::string text_;
  int likely_mistakes_ = 0;
};

/// Whether `host` is a pipe or a device, which a check never opens.
bool IsPipeOrDevice(const platform::HostName& host);

/// "error 75 (access refused)".
void AppendError(ErrorNumber error, ReportText* line);

/// Where the host's files are, to show relative paths whole.
struct CheckContext {
  platform::FileSystem& files;  // read only, as DryRunFileSystem does
  const platform::Environment& environment;
  std::string working_directory;
};

/// "caller log (item 1): "C:\LOG" comes to /bbs/drive_c/LOG through
/// TOLV_DRIVE_C=/bbs/drive_c", or why the name leads nowhere and what
/// opening it then fails with.  `item` 0 leaves out "(item N)".
void DescribeName(FileRole role, int item, const text::FileName& name,
                  const CheckContext& context, Findings* findings);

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

#endif  // SRC_CHECK_CHECK_FINDINGS_H_
