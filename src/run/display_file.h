// The display file the board shows its callers:
//   "{NS"
//   the header file, copied item by item (one line per item)
//   the list lines, newest first
//   the blank lines, the file credit line, the file contact line
//   "{PB"
// Every line ends in CR LF; no end-of-file byte follows.  The file is
// opened at the start and written only once the run has every line, whole:
// a run that fails before leaves it as it was, so later callers see the
// last good list rather than a part of one.
#ifndef SRC_RUN_DISPLAY_FILE_H_
#define SRC_RUN_DISPLAY_FILE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "callerlog/caller_list.h"
#include "run/board_texts.h"
#include "run/node_files.h"
#include "run/run_config.h"
#include "text/file_table.h"

namespace run {

/// The display file's first line, which tells a display file from any
/// other file.
inline constexpr std::string_view kOpeningMarker = "{NS";

/// What a run looks at of an existing display file: whether it begins
/// with the opening marker line, as every list a run wrote does.
extern const platform::ContentTest kDisplayListTest;

/// The words of a refusal of a file that holds `length` bytes beginning
/// with `start` and fails a test for `what` ("a list of callers"): "holds
/// 2,624 bytes that are not a list of callers (it begins "*** Node 1
/// up"): " and `advice`.
std::string SomethingElseWords(std::string_view start, std::int64_t length,
                               std::string_view what, std::string_view advice);

/// Opens the display file as kDisplayFileNumber and leaves it as it is; a
/// missing one is not made yet.  A display file that is the caller log, the
/// node configuration file or the header file is refused with error 70 at
/// kDisplayIsAnInput before it is touched: by the name (the same file, or
/// the same name in the same directory for a file yet to be made), and
/// then by the file that was opened.  One that holds something else than a
/// list is refused with error 75 there too, saying what it holds; one that
/// is read-only, or that the run may not write, with 75 at kDisplayOpen.
void OpenDisplayFile(text::FileTable& files, const NodeFiles& node);

/// Makes the display file, empty, where it was missing: a run that fails
/// from here on leaves it so, and runs that share it take turns from the
/// first.
void MakeDisplayFile(text::FileTable& files);

/// The header file's items, each a line of the display file: the header is
/// opened as kHeaderFileNumber, read item by item (a comma in a header line
/// splits it) and closed again.
std::vector<std::string> ReadHeader(text::FileTable& files,
                                    const text::FileName& header);

/// How many blank lines the display file gets for `blank_line_count`: the
/// count rounded to the nearest whole number, a half to the even one (2.5
/// gives 2), and none for one below 1; nothing when the rounded count is
/// beyond -32768 to 32767, which ComposeDisplayFile fails with (error 6).
std::optional<int> BlankLinesFor(float blank_line_count);

/// Every line of the display file, each with the place that stands for it
/// in a failure's report.  The blank-line count is rounded here
/// (BlankLinesFor): beyond a 16-bit integer, error 6.
std::vector<text::OutputLine> ComposeDisplayFile(
    const std::vector<std::string>& header, const callerlog::CallerList& list,
    const RunConfig& config, const BoardTexts& texts);

}  // namespace run

#endif  // SRC_RUN_DISPLAY_FILE_H_
