// The list lines as the display file gets them, kept for whoever wants the
// list afterwards (--json).
#ifndef SRC_CALLERLOG_LIST_OUTPUT_H_
#define SRC_CALLERLOG_LIST_OUTPUT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "callerlog/list_line.h"
#include "failure/position.h"
#include "text/file_table.h"

namespace callerlog {

class ListOutput {
 public:
  /// `files` must outlive the output; the display file must be open there
  /// as file number 2.  With `keeps_lines` the lines written are kept for
  /// lines(); a run that needs no list afterwards keeps none.
  ListOutput(text::FileTable& files, bool keeps_lines)
      : files_(files), keeps_lines_(keeps_lines) {}

  /// Writes `line`, a caller line, as one line of the display file, with
  /// every ESC byte (1Bh) written as "?".  The board shows the display file
  /// to every later caller: an escape sequence that a caller typed into a
  /// name or a place could clear their screens or, under ANSI.SYS, remap
  /// their keys.  The console shows the line as it is (ESC as its glyph),
  /// and the header, the sysop's own text, is copied unchanged.
  void WriteCallerLine(std::string_view line, Position where);
  /// The same for the drop line of the caller `dropped_name`.
  void WriteDropLine(std::string_view line, std::string_view dropped_name,
                     Position where);

  /// The lines written so far, newest first, as the display file has them;
  /// none unless kept.
  std::vector<ListLine> TakeLines() { return std::move(lines_); }

 private:
  // Writes `text` with its ESC bytes as "?"; returns what was written.
  std::string Write(std::string text, Position where);

  text::FileTable& files_;
  bool keeps_lines_;
  std::vector<ListLine> lines_;
};

}  // namespace callerlog

#endif  // SRC_CALLERLOG_LIST_OUTPUT_H_
