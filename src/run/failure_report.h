// What a failure tells: the console's report line, and the one plain line
// for standard error, e.g.
//   tolv: error 53 at position 122: file not found: header "C:\HDR.TXT"
//   (/srv/bbs/drive_c/HDR.TXT)
// (one line).  Both are built without memory from the heap.
#ifndef SRC_RUN_FAILURE_REPORT_H_
#define SRC_RUN_FAILURE_REPORT_H_

#include <string_view>

#include "failure/run_error.h"
#include "run/node_run.h"
#include "run/report_text.h"
#include "text/file_table.h"

namespace run {

/// "Error 53 at position: 102".
void ComposeConsoleReport(const RunFailure& failure, ReportText* text);

/// What the failure means, in a few plain words: the catalogue's meaning of
/// its number, or what went wrong at a place that says more.
std::string_view FailureMeaning(const RunFailure& failure);

/// The likely cause of `failure`, where the run can tell it, for the end
/// of the standard-error line; empty otherwise.  `files` must still hold
/// the file it concerns open.  Of a refusal of a path that someone else
/// could have chosen, the words the failure carries.
std::string_view FailureHint(const RunFailure& failure, text::FileTable& files);

/// `file` as a report names it: its name as given in quotes, and the host
/// path it led to in brackets (a relative one after `working_directory`
/// when that is known), or why the lookup found none where it can tell.
/// Names are escaped (ReportText).
void AppendFileName(const text::FileName& file,
                    std::string_view working_directory, ReportText* text);

/// "; the configuration begins with a UTF-8 byte order mark: save it
/// without one" where the configuration that `progress` read does
/// (BeginsWithByteOrderMark); nothing otherwise.
void AppendConfigurationNote(const NodeRunProgress& progress, ReportText* text);

/// What the failure was: "error N at position P: meaning", then, when the
/// place has a role and `progress` has looked its file up, ": role" and the
/// file (AppendFileName); of a refusal (75) in a run as root that took
/// another user's identity, " (run as bbs, the owner of ...)" with the
/// identity the failure carries; for a logon record that breaks the
/// layout, "; record N of M (byte B): " and the rule it broke;
/// then "; " and the `hint` when there is one, and the configuration's
/// note (AppendConfigurationNote).
void ComposeFailureText(const RunFailure& failure,
                        const NodeRunProgress& progress,
                        std::string_view working_directory,
                        std::string_view hint, ReportText* text);

/// The standard-error line: "tolv: ", the failure's text
/// (ComposeFailureText) and a line feed.
void ComposeErrorLine(const RunFailure& failure,
                      const NodeRunProgress& progress,
                      std::string_view working_directory, std::string_view hint,
                      ReportText* text);

}  // namespace run

#endif  // SRC_RUN_FAILURE_REPORT_H_
