// The board's settings file, read as systemd's EnvironmentFile= reads one:
//
//   # a comment (or ; first), and blank lines
//   TOLV_FILE_CREDIT="Recent callers of The Harbour BBS"
//   TOLV_HIDE=SYSOP, JOHN DOE
//
// - A setting is NAME=VALUE, spaces and tabs around either dropped; NAME
//   is letters, digits and "_", not beginning with a digit.
// - A value in double quotes takes a backslash before ", \, ` and $ as
//   that character and keeps every other backslash; one in single quotes
//   is taken as it stands.
// - An unquoted value is taken whole to the end of the line (no comment
//   ends it), each backslash making the character after it its own.
// - A backslash at the very end of a line (in double quotes or without
//   quotes) joins the next line to it.
// - A line ends at LF or CR LF, so a file written by a DOS editor reads as
//   one from Linux.  A name given twice takes the later line's value.
//
// Where systemd would read a line in a way no one means it, the line is
// refused instead: one without "=", a name that is none, a quote not
// closed on its line, text after a closing quote, a control byte (a tab
// and ESC, which ANSI colours begin with, are allowed; a CR only before
// LF).  Every line it reads, systemd reads alike.  Bytes from 80h up are
// taken as they are (code page 437's glyphs).
#ifndef SRC_RUN_SETTINGS_FILE_H_
#define SRC_RUN_SETTINGS_FILE_H_

#include <string>
#include <string_view>
#include <vector>

namespace run {

struct SettingLine {
  std::string name;
  std::string value;
  int line_number = 0;  // 1-based; a joined value's first line
};

struct SettingsParse {
  std::vector<SettingLine> settings;  // in the file's order, repeats too
  int refused_line = 0;  // the first line that doesn't read; 0 when none
  std::string why;       // its refusal: "no \"=\" after the name"
};

/// The settings of the file's whole `text`; at the first line that does
/// not read, the settings before it and that line's refusal.
SettingsParse ParseSettingsFile(std::string_view text);

}  // namespace run

#endif  // SRC_RUN_SETTINGS_FILE_H_
