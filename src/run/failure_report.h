// What a failure tells: the console's report line, and the one plain line
// for standard error where no console shows it, e.g.
//   tolv: error 53 at position 122: file not found: header "C:\HDR.TXT"
//   (/srv/bbs/drive_c/HDR.TXT)
// (one line).  Both are built without memory from the heap.
#ifndef SRC_RUN_FAILURE_REPORT_H_
#define SRC_RUN_FAILURE_REPORT_H_

#include <string_view>

#include "run/report_text.h"
#include "run/run_error.h"
#include "text/file_table.h"

namespace run {

/// "Error 53 at position: 102".
void ComposeConsoleReport(const RunFailure& failure, ReportText* text);

/// The file that a failure at a place concerns: its file number in the
/// table of open files and what it is to the run ("caller log"); number 0
/// and no name where no file is involved.
struct FileRole {
  int file_number = 0;
  const char* name = nullptr;
};
FileRole FileRoleAt(int program_position);

/// The error's meaning in a few plain words.
std::string_view ErrorMeaning(int error_number, int program_position);

/// The standard-error line, ended by a line feed: "tolv: error N at
/// position P: meaning", then, when `file` is given, ": role" and the name
/// as given in quotes and the host path it led to in brackets (left out
/// when the lookup found none; a relative one follows `working_directory`
/// when that is known).  Names are escaped (ReportText).
void ComposeErrorLine(const RunFailure& failure, const FileRole& role,
                      const text::FileName* file,
                      std::string_view working_directory, ReportText* text);

}  // namespace run

#endif  // SRC_RUN_FAILURE_REPORT_H_
