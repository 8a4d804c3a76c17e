#include "failure/position.h"

// One case for every place and no default, so that -Wswitch names a new
// place that has no role yet.
FileRole FileRoleAt(Position position) {
  switch (position) {
    case Position::kConfigOpen:
    case Position::kConfigCallerLogPath:
    case Position::kConfigDisplayFilePath:
    case Position::kConfigHeaderFilePath:
    case Position::kConfigCallerCount:
    case Position::kConfigCallerCountStore:
    case Position::kConfigBlankLineCount:
    case Position::kConfigBlankLineCountStore:
    case Position::kConfigClose:
    case Position::kConfigOwner:
      return FileRole::kConfiguration;

    case Position::kDisplayOpen:
    case Position::kDisplayOpeningMarker:
    case Position::kHeaderWriteLine:
    case Position::kDisplayIsAnInput:
    case Position::kTrailerBlankLine:
    case Position::kTrailerCreditLine:
    case Position::kTrailerContactLine:
    case Position::kTrailerClosingMarker:
    case Position::kTrailerClose:
    case Position::kScanWriteCallerLine:
    case Position::kDropWriteLine:
      return FileRole::kDisplayFile;

    case Position::kJsonIsAFileOfTheRun:
    case Position::kJsonWrite:
      return FileRole::kJsonList;

    case Position::kHeaderOpen:
    case Position::kHeaderIsTheDisplayFile:
    case Position::kHeaderAtEnd:
    case Position::kHeaderReadItem:
    case Position::kHeaderClose:
      return FileRole::kHeader;

    case Position::kLogOpen:
    case Position::kLogLength:
    case Position::kLogIsTheDisplayFile:
    case Position::kScanReadExamined:
    case Position::kScanReadBelow:
    case Position::kLineJoin:
    case Position::kLineMarker:
    case Position::kLineName:
    case Position::kLineDecline:
    case Position::kLineTime:
    case Position::kLineNameFill:
    case Position::kLinePlace:
    case Position::kLinePlaceFill:
    case Position::kLineSpeed:
    case Position::kLineSuffix:
    case Position::kLineSpeedFill:
    case Position::kDropReadBelow:
    case Position::kDropFind:
    case Position::kDropName:
      return FileRole::kCallerLog;

    // The settings file is no file of the node's: the report names it in
    // its hint (run/failure_report.h).
    case Position::kSettingsRead:
    case Position::kConfigName:
    case Position::kAnywhere:
    case Position::kTrailerBlankLineCount:
    case Position::kScanShownCount:
    case Position::kDropMessage:
    case Position::kListRow:
    case Position::kListPosition:
      return FileRole::kNone;
  }
  return FileRole::kNone;  // a number that names no place
}

std::string_view FileRoleName(FileRole role) {
  switch (role) {
    case FileRole::kConfiguration:
      return "configuration";
    case FileRole::kCallerLog:
      return "caller log";
    case FileRole::kDisplayFile:
      return "display file";
    case FileRole::kHeader:
      return "header";
    case FileRole::kJsonList:
      return "JSON list";
    case FileRole::kNone:
      break;
  }
  // This view's data() is null, so test empty() before using it as a C string.
  return {};
}
