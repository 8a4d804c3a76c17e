#include "run/failure_report.h"

#include "text/file_numbers.h"

namespace run {

void ComposeConsoleReport(const RunFailure& failure, ReportText* text) {
  text->Append("Error ");
  text->AppendNumber(failure.error_number);
  text->Append(" at position: ");
  text->AppendNumber(failure.program_position);
}

FileRole FileRoleAt(int program_position) {
  constexpr FileRole kNone;
  constexpr FileRole kConfig{text::kConfigFileNumber, "configuration"};
  constexpr FileRole kLog{text::kCallerLogFileNumber, "caller log"};
  constexpr FileRole kDisplay{text::kDisplayFileNumber, "display file"};
  constexpr FileRole kHeader{text::kHeaderFileNumber, "header"};
  switch (static_cast<Position>(program_position)) {
    // The places that write a line write it to the display file, whatever
    // they were copying or building.
    case Position::kDisplayOpen:
    case Position::kDisplayOpeningMarker:
    case Position::kHeaderWriteLine:
    case Position::kDisplayIsAnInput:
    case Position::kTrailerBlankLine:
    case Position::kTrailerCreditLine:
    case Position::kTrailerContactLine:
    case Position::kTrailerClosingMarker:
    case Position::kScanWriteCallerLine:
    case Position::kDropWriteLine:
      return kDisplay;
    case Position::kHeaderOpen:
    case Position::kHeaderAtEnd:
    case Position::kHeaderReadItem:
    case Position::kHeaderClose:
      return kHeader;
    default:
      break;
  }
  // The configuration's own places open, read and close it; those of the
  // caller log and of the lines built from it come from its records.
  if (program_position >= static_cast<int>(Position::kConfigOpen) &&
      program_position <= static_cast<int>(Position::kConfigClose)) {
    return kConfig;
  }
  if (program_position >= static_cast<int>(Position::kLogOpen) &&
      program_position <= static_cast<int>(Position::kDropName) &&
      program_position != static_cast<int>(Position::kScanStepBack) &&
      program_position != static_cast<int>(Position::kScanShownCount)) {
    return kLog;
  }
  return kNone;
}

std::string_view ErrorMeaning(int error_number, int program_position) {
  switch (static_cast<Position>(program_position)) {
    case Position::kDisplayIsAnInput:
      return "the display file is the caller log, the configuration or "
             "the header";
    case Position::kHeaderOpen:
      if (error_number == 70) return "the header is the display file";
      break;
    default:
      break;
  }
  switch (error_number) {
    case 5:
      return "a logon record does not fit the layout";
    case 6:
      return "a number out of range";
    case 7:
      return "out of memory";
    case 11:
      return "division by zero";
    case 15:
      return "a text longer than 32750 characters";
    case 51:
      return "an invalid handle or request";
    case 53:
      return "file not found";
    case 54:
      return "a device name where a file belongs";
    case 57:
      return "device failure";
    case 61:
      return "disk full";
    case 62:
      return "no data left";
    case 63:
      return "a record number below 1";
    case 64:
      return "a bad file name";
    case 67:
      return "too many open files";
    case 68:
      return "no such drive or device";
    case 70:
      return "the file is held by another program, or write-protected";
    case 71:
      return "drive not ready";
    case 72:
      return "data or media error";
    case 75:
      return "access refused";
    case 76:
      return "path not found";
    default:
      return "failure";
  }
}

void ComposeErrorLine(const RunFailure& failure, const FileRole& role,
                      const text::FileName* file,
                      std::string_view working_directory, ReportText* text) {
  text->Append("tolv: error ");
  text->AppendNumber(failure.error_number);
  text->Append(" at position ");
  text->AppendNumber(failure.program_position);
  text->Append(": ");
  text->Append(ErrorMeaning(failure.error_number, failure.program_position));
  if (role.name != nullptr && file != nullptr) {
    text->Append(": ");
    text->Append(role.name);
    text->Append(" \"");
    text->AppendEscaped(file->given);
    text->Append("\"");
    const std::string_view path = file->host.path;
    if (!path.empty()) {
      text->Append(" (");
      if (path.front() != '/' && !working_directory.empty()) {
        text->AppendEscaped(working_directory);
        if (working_directory.back() != '/') text->Append("/");
      }
      text->AppendEscaped(path);
      text->Append(")");
    }
  }
  text->EndLine();
}

}  // namespace run
