// What a failure tells: the console's report line, and the one plain line
// for standard error, e.g.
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

/// The likely cause of `failure`, where the run can tell it, for the end
/// of the standard-error line; empty otherwise.  `files` must still hold
/// the file it concerns open.  Of a refusal of a path that someone else
/// could have chosen, the file system's words (TrustRefusal).
std::string_view FailureHint(const RunFailure& failure, text::FileTable& files);

/// `file` as a report names it: its name as given in quotes, and the host
/// path it led to in brackets (a relative one after `working_directory`
/// when that is known), or why the lookup found none where it can tell.
/// Names are escaped (ReportText).
void AppendFileName(const text::FileName& file,
                    std::string_view working_directory, ReportText* text);

/// What the failure was: "error N at position P: meaning", then, when
/// `file` is given and the place has a role, ": role" and the file
/// (AppendFileName); of a refusal (75) in a run as root that took another
/// user's identity, " (run as bbs, the configuration's owner)" with
/// `taken_identity` (FileSystem::TakenIdentity); then "; " and the `hint`
/// when there is one.
void ComposeFailureText(const RunFailure& failure, const text::FileName* file,
                        std::string_view working_directory,
                        std::string_view hint, ReportText* text,
                        std::string_view taken_identity = {});

/// The standard-error line: "tolv: ", the failure's text
/// (ComposeFailureText) and a line feed.
void ComposeErrorLine(const RunFailure& failure, const text::FileName* file,
                      std::string_view working_directory, std::string_view hint,
                      ReportText* text, std::string_view taken_identity = {});

}  // namespace run

#endif  // SRC_RUN_FAILURE_REPORT_H_
