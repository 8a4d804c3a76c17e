// The display file the board shows its callers:
//   "{NS"
//   the header file, copied item by item (one line per item)
//   the list lines, written by the scan
//   the blank lines, the file credit line, the file contact line
//   "{PB"
// Every line ends in CR LF; no end-of-file byte follows.
#ifndef SRC_RUN_DISPLAY_FILE_H_
#define SRC_RUN_DISPLAY_FILE_H_

#include "run/board_texts.h"
#include "run/node_files.h"
#include "run/run_config.h"
#include "text/file_table.h"

namespace run {

/// Creates or empties the display file as file number 2, writes "{NS" and
/// copies the header file (number 3, closed again; a header that is a pipe
/// or a device is read before the display file is opened).  The display
/// file stays open for the list lines.  A display file that is the caller
/// log, the node configuration file or the header file is refused with
/// error 70 before it is touched: by the name (the same file, or the same
/// name in the same directory for a file yet to be made), and then by the
/// file that was opened.
void WriteDisplayHead(text::FileTable& files, const NodeFiles& node);

/// Writes the blank lines, the board's file credit and contact lines and
/// "{PB", then closes every file.
void WriteDisplayTrailer(text::FileTable& files, const RunConfig& config,
                         const BoardTexts& texts);

}  // namespace run

#endif  // SRC_RUN_DISPLAY_FILE_H_
