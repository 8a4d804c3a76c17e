#include "run/failure_report.h"

#include "callerlog/caller_line.h"
#include "callerlog/caller_log.h"
#include "run/node_config.h"
#include "run/node_files.h"

namespace run {

// Ends without a line end, which is left to the caller. Error 7 at position 199 gives "Error 7 at
// position: 199".
void ComposeConsoleReport(const RunFailure& failure, ReportText* text) {
  text->Append("Error ");
  text->AppendNumber(failure.error_number);
  text->Append(" at position: ");
  text->AppendNumber(failure.program_position);
}

// The position is looked at before the error number, because at these places it tells more than
// the number's general meaning.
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
  if (failure.position() == Position::kHeaderIsTheDisplayFile) {
    return "the header is the display file";
  }
  // Both are tested, since running out of memory is reported at kAnywhere too and must keep its
  // own meaning.
  if (failure.position() == Position::kAnywhere &&
      failure.error() == ErrorNumber::kBadRequest) {
    return "an internal error";
  }
  return ErrorMeaning(failure.error());
}

std::string_view FailureHint(const RunFailure& failure,
                             text::FileTable& files) {
  const FileRole role = FileRoleAt(failure.position());
  if (failure.error() == ErrorNumber::kNoDataLeft &&
      role == FileRole::kConfiguration &&
      files.HasUnixLineEnds(kConfigFileNumber)) {
    return "it has Unix line ends: each line feed joins two lines; save it "
           "with CR LF";
  }
  // A path that someone else could have chosen: which, and what to do; or
  // the settings file that could not be read.
  if (failure.error() == ErrorNumber::kAccessRefused ||
      failure.position() == Position::kSettingsRead) {
    return failure.detail.refusal.view();
  }
  return {};
}

// Writes the name as given, in quotes, then in brackets where it led on the host. With the working
// directory "/srv/node", a given "HEAD.TXT" whose path is the same becomes "HEAD.TXT"
// (/srv/node/HEAD.TXT). Without a path, the detail of the refusal takes its place, if there is
// one.
void AppendFileName(const text::FileName& file,
                    std::string_view working_directory, ReportText* text) {
  text->Append("\"");
  text->AppendEscaped(file.given);
  text->Append("\"");
  const std::string_view path = file.host.path;
  if (!path.empty()) {
    text->Append(" (");
    // A path from the root stands as it is. The slash is added only where the directory lacks one,
    // so "/" does not give "//HEAD.TXT".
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

namespace {

// "; record 29 of 29 (byte 1792): no "BAUD" after the sixth character":
// which record of the log to look at, and what is wrong with it.
void AppendLogonRecord(const BrokenRecord& rule, ReportText* text) {
  if (rule.record == 0 || rule.rule.empty()) return;
  text->Append("; record ");
  text->AppendNumber(rule.record);
  text->Append(" of ");
  text->AppendNumber(rule.last_record);
  text->Append(" (byte ");
  text->AppendNumber((rule.record - 1) * callerlog::kRecordSize);
  text->Append("): ");
  text->Append(rule.rule);
  if (rule.length != 0) {
    text->Append(" ");
    text->AppendNumber(rule.length);
    text->Append(" characters long (");
    text->AppendNumber(rule.most);
    text->Append(" at most)");
  }
}

}  // namespace

void AppendConfigurationNote(const NodeRunProgress& progress,
                             ReportText* text) {
  // Whatever failed: the mark spoils the caller log's name, and with it
  // what a run finds there.
  if (!BeginsWithByteOrderMark(progress.config_read.items)) return;
  text->Append("; the configuration ");
  text->Append(kByteOrderMarkAdvice);
}

void ComposeFailureText(const RunFailure& failure,
                        const NodeRunProgress& progress,
                        std::string_view working_directory,
                        std::string_view hint, ReportText* text) {
  const text::FileName* file =
      progress.files.Of(FileRoleAt(failure.position()));
  text->Append("error ");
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
  // Refused as the user whose identity a run as root took, not as root.
  if (failure.error() == ErrorNumber::kAccessRefused &&
      !failure.detail.identity.empty()) {
    text->Append(" (run as ");
    text->AppendEscaped(failure.detail.identity.view());
    text->Append(")");
  }
  AppendLogonRecord(failure.detail.record, text);
  if (!hint.empty()) {
    text->Append("; ");
    // Escaped, as a hint may name a path that someone else chose.
    text->AppendEscaped(hint);
  }
  AppendConfigurationNote(progress, text);
}

void ComposeErrorLine(const RunFailure& failure,
                      const NodeRunProgress& progress,
                      std::string_view working_directory, std::string_view hint,
                      ReportText* text) {
  text->Append("tolv: ");
  ComposeFailureText(failure, progress, working_directory, hint, text);
  text->EndLine();
}

}  // namespace run
