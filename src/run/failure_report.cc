#include "run/failure_report.h"

#include "text/file_numbers.h"

namespace run {

void ComposeConsoleReport(const RunFailure& failure, ReportText* text) {
  text->Append("Error ");
  text->AppendNumber(failure.error_number);
  text->Append(" at position: ");
  text->AppendNumber(failure.program_position);
}

int FileNumberOf(FileRole role) {
  switch (role) {
    case FileRole::kConfiguration:
      return text::kConfigFileNumber;
    case FileRole::kCallerLog:
      return text::kCallerLogFileNumber;
    case FileRole::kDisplayFile:
      return text::kDisplayFileNumber;
    case FileRole::kHeader:
      return text::kHeaderFileNumber;
    case FileRole::kJsonList:
      return text::kJsonFileNumber;
    case FileRole::kNone:
      break;
  }
  return 0;
}

std::string_view FailureMeaning(const RunFailure& failure) {
  if (failure.position() == Position::kDisplayIsAnInput) {
    return "the display file is the caller log, the configuration or the "
           "header";
  }
  if (failure.position() == Position::kJsonIsAFileOfTheRun) {
    return "the JSON list's file is the caller log, the configuration, the "
           "header or the display file";
  }
  if (failure.position() == Position::kLogIsTheDisplayFile) {
    return "the caller log is the display file";
  }
  if (failure.position() == Position::kHeaderOpen &&
      failure.error() == ErrorNumber::kSharingConflict) {
    return "the header is the display file";
  }
  if (failure.position() == Position::kAnywhere &&
      failure.error() == ErrorNumber::kBadRequest) {
    return "an internal error";
  }
  return ErrorMeaning(failure.error());
}

std::string_view FailureHint(const RunFailure& failure,
                             const text::FileTable& files) {
  const FileRole role = FileRoleAt(failure.position());
  if (failure.error() == ErrorNumber::kNoDataLeft &&
      role == FileRole::kConfiguration &&
      files.HasUnixLineEnds(FileNumberOf(role))) {
    return "it has Unix line ends: each line feed joins two lines; save it "
           "with CR LF";
  }
  return {};
}

void AppendFileName(const text::FileName& file,
                    std::string_view working_directory, ReportText* text) {
  text->Append("\"");
  text->AppendEscaped(file.given);
  text->Append("\"");
  const std::string_view path = file.host.path;
  if (!path.empty()) {
    text->Append(" (");
    if (path.front() != '/' && !working_directory.empty()) {
      text->AppendEscaped(working_directory);
      if (working_directory.back() != '/') text->Append("/");
    }
    text->AppendEscaped(path);
    text->Append(")");
  } else if (!file.host.refusal_detail.empty()) {
    text->Append(" (");
    text->AppendEscaped(file.host.refusal_detail);
    text->Append(")");
  }
}

void ComposeErrorLine(const RunFailure& failure, const text::FileName* file,
                      std::string_view working_directory, std::string_view hint,
                      ReportText* text) {
  text->Append("tolv: error ");
  text->AppendNumber(failure.error_number);
  text->Append(" at position ");
  text->AppendNumber(failure.program_position);
  text->Append(": ");
  text->Append(FailureMeaning(failure));
  const std::string_view role = FileRoleName(FileRoleAt(failure.position()));
  if (!role.empty() && file != nullptr) {
    text->Append(": ");
    text->Append(role);
    text->Append(" ");
    AppendFileName(*file, working_directory, text);
  }
  if (!hint.empty()) {
    text->Append("; ");
    text->Append(hint);
  }
  text->EndLine();
}

}  // namespace run
