// The list a scan of the caller log makes: one value, which the display
// file, the console and the JSON each show in their own way, none of them
// taking apart what another wrote.
#ifndef SRC_CALLERLOG_CALLER_LIST_H_
#define SRC_CALLERLOG_CALLER_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "callerlog/caller_line.h"

namespace callerlog {

/// One line of the list: a caller, or a logon that followed a dropped
/// carrier.  Bytes are the log's own, control bytes included: the console
/// shows them as the board's screen does, the board's files see them
/// masked (MaskControlBytes).
struct ListEntry {
  bool is_dropped_carrier = false;
  CallerFields caller;       // of a caller line: its four fields ...
  std::string line;          // ... and the line they make in their columns
  std::string dropped_name;  // of a drop line: the caller's name
  int row = 0;               // the console row it is shown on, 5 to 25
};

/// The list of a scan, newest logon first, and where the scan stood: filled
/// in as the scan goes, so that after a failure it holds what was found.
struct CallerList {
  std::vector<ListEntry> entries;
  std::int64_t last_record = 0;  // the record the scan started at
};

/// The line the board's callers see for `entry` (in the display file): the
/// caller line, or the name and " DROPPED CARRIER!!", masked.
std::string DisplayLineOf(const ListEntry& entry);

/// `text` with every byte below 20h and 7Fh as "?".  A list line is the
/// callers' own text, shown to every later caller: a carriage return and
/// line feed in a name would split the line in two, an escape sequence
/// clear their screens or, under ANSI.SYS, remap their keys, a 1Ah end the
/// file for a DOS reader.  Bytes from 80h up are the PC's glyphs and stay.
std::string MaskControlBytes(std::string_view text);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CALLER_LIST_H_
