// What a failure tells: the console's report line, and the one plain line
// for standard error where no console shows it, e.g.
//   tolv: error 53 at position 122: file not found: header "C:\HDR.TXT"
//   (/srv/bbs/drive_c/HDR.TXT)
// (one line).  Both are built without memory from the heap.
#ifndef SRC_RUN_FAILURE_REPORT_H_
#define SRC_RUN_FAILURE_REPORT_H_

#include <string_view>

#include "failure/run_error.h"
#include "run/report_text.h"
#include "text/file_table.h"

namespace run {

/// "Error 53 at position: 102".
void ComposeConsoleReport(const RunFailure& failure, ReportText* text);

/// The number, in the table of open files, of the file a failure concerns:
/// the file of its place's role; 0 for none.
int FileNumberOf(FileRole role);

/// What the failure means, in a few plain words: the catalogue's meaning of
/// its number, or what went wrong at a place that says more.
std::string_view FailureMeaning(const RunFailure& failure);

/// The standard-error line, ended by a line feed: "tolv: error N at
/// position P: meaning", then, when `file` is given and the place has a
/// role, ": role" and the name as given in quotes and the host path it led
/// to in brackets (left out when the lookup found none; a relative one
/// follows `working_directory` when that is known).  Names are escaped
/// (ReportText).
void ComposeErrorLine(const RunFailure& failure, const text::FileName* file,
                      std::string_view working_directory, ReportText* text);

}  // namespace run

#endif  // SRC_RUN_FAILURE_REPORT_H_
