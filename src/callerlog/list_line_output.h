// The list lines as the display file gets them.
#ifndef SRC_CALLERLOG_LIST_LINE_OUTPUT_H_
#define SRC_CALLERLOG_LIST_LINE_OUTPUT_H_

#include <string_view>

#include "failure/position.h"
#include "text/file_table.h"

namespace callerlog {

/// Writes `line`, a caller line or a drop line, as one line of the display
/// file (file number 2), with every ESC byte (1Bh) written as "?".  The
/// board shows the display file to every later caller: an escape sequence
/// that a caller typed into a name or a place could clear their screens or,
/// under ANSI.SYS, remap their keys.  The console shows the line as it is
/// (ESC as its glyph), and the header, the sysop's own text, is copied
/// unchanged.
void WriteListLine(text::FileTable& files, std::string_view line,
                   Position where);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_LIST_LINE_OUTPUT_H_
