// The places in the program that can fail.  A failure report names one of
// these numbers; the guide's table (doc/guide.md) says what the program was
// doing there. Numbers are fixed: add new places, never renumber old ones, and
// give each new one its file in FileRoleAt (position.cc), which the compiler
// holds to every place.
#ifndef SRC_FAILURE_POSITION_H_
#define SRC_FAILURE_POSITION_H_

#include <string_view>

enum class Position : int {
  // The board's settings file, read before anything else: a refusal of the
  // system's (no file descriptor or memory left, a failing disk), not of
  // the file's own (which ends the run as a usage error).
  kSettingsRead = 100,
  // Start of the run and the node configuration file.
  kConfigName = 101,           // joining "TOLV", the node number and ".CFG"
  kConfigOpen = 102,           // opening the node configuration file
  kConfigCallerLogPath = 103,  // reading the 1st item, the caller log path
  kConfigDisplayFilePath = 104,
  kConfigHeaderFilePath = 105,
  kConfigCallerCount = 106,       // reading the 4th item
  kConfigCallerCountStore = 107,  // storing it as a single-precision number
  kConfigBlankLineCount = 108,    // reading the 5th item
  kConfigBlankLineCountStore = 109,
  kConfigClose = 110,
  kConfigOwner = 112,  // taking the identity of its owner, run as root
  // No memory left, or an exception that nothing expected, wherever it
  // arose.
  kAnywhere = 199,

  // The display file's head and trailer.
  kDisplayOpen = 120,
  kDisplayOpeningMarker = 121,
  kHeaderOpen = 122,
  kHeaderAtEnd = 123,
  kHeaderReadItem = 124,
  kHeaderWriteLine = 125,
  kHeaderClose = 126,
  kDisplayIsAnInput = 127,  // the display file names the log or the settings
  kHeaderIsTheDisplayFile = 128,  // the header opened is the display file
  kTrailerBlankLineCount = 130,   // rounding the blank-line count
  kTrailerBlankLine = 131,
  kTrailerCreditLine = 132,
  kTrailerContactLine = 133,
  kTrailerClosingMarker = 134,
  kTrailerClose = 135,  // closing the display file, once it is whole

  // The list as JSON (--json).
  kJsonIsAFileOfTheRun = 140,  // its file is one the run reads or writes
  kJsonWrite = 141,            // writing it whole, in the place of the old

  // The caller log and the backward scan.
  kLogOpen = 201,
  kLogLength = 202,
  kLogIsTheDisplayFile = 205,  // the log opened is the display file
  kScanShownCount = 207,
  kScanWriteCallerLine = 208,
  kScanReadExamined = 209,
  kScanReadBelow = 210,

  // Building a caller line from a logon record and the record below it.
  kLineJoin = 220,
  kLineMarker = 221,
  kLineName = 222,
  kLineDecline = 223,
  kLineTime = 225,       // the time starts before the first position
  kLineNameFill = 226,   // the name is longer than 25 characters
  kLinePlace = 228,      // the place ends before it begins
  kLinePlaceFill = 229,  // the place is longer than 24 characters
  kLineSpeed = 230,      // no "BAUD", or too near the start
  kLineSuffix = 231,
  kLineSpeedFill = 232,

  // The carrier-drop report.
  kDropReadBelow = 240,  // the record two below the logon record
  kDropFind = 242,
  kDropName = 243,  // a logon record that begins with "on at"
  kDropMessage = 244,
  kDropWriteLine = 245,

  // The console.
  kListRow = 301,       // the row of a list line, 5 + the lines shown
  kListPosition = 302,  // a list line due below the screen
};

/// The file a failure at a place concerns, for the report to name.
enum class FileRole {
  kNone,  // no file: a rounding, a count, the console
  kConfiguration,
  kCallerLog,
  kDisplayFile,
  kHeader,
  kJsonList,  // the file --json names
};

/// Which file the place `position` works on.  Places that write a line
/// write it to the display file, whatever they were copying or building;
/// places that build a caller line or a drop report read the caller log's
/// records.
FileRole FileRoleAt(Position position);

/// What a role is called in a report: "caller log"; empty for kNone.
std::string_view FileRoleName(FileRole role);

#endif  // SRC_FAILURE_POSITION_H_
