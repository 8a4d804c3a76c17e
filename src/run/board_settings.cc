#include "run/board_settings.h"

#include <optional>
#include <string>
#include <utility>

#include "build_texts.h"
#include "failure/run_error.h"
#include "run/hidden_setting.h"
#include "run/report_text.h"
#include "run/settings_file.h"

namespace run {
namespace {

// "tolv: settings file <path> (--settings)", ready for what follows.
ReportText Refusal(std::string_view path, SettingsNamedBy named_by) {
  ReportText line;
  line.Append("tolv: settings file ");
  line.AppendEscaped(path);
  if (named_by == SettingsNamedBy::kOption) line.Append(" (--settings)");
  if (named_by == SettingsNamedBy::kEnvironment) {
    line.Append(" (TOLV_SETTINGS)");
  }
  return line;
}

}  // namespace

std::optional<std::string> ReadSettings(const std::optional<std::string>& named,
                                        platform::Opener& opener,
                                        platform::SettingsReader& reader,
                                        Settings* settings) {
  std::string path = build_texts::kSettingsFile;
  SettingsNamedBy named_by = SettingsNamedBy::kInstall;
  if (named) {
    path = *named;
    named_by = SettingsNamedBy::kOption;
  } else if (const char* given = settings->process().Get("TOLV_SETTINGS")) {
    if (given[0] == '\0') {
      return "tolv: TOLV_SETTINGS is empty; it names the settings file to "
             "read";
    }
    path = given;
    named_by = SettingsNamedBy::kEnvironment;
  }
  const platform::SettingsFileText read = reader.ReadSettingsFile(opener, path);
  const bool is_missing = read.refusal == ErrorNumber::kFileNotFound ||
                          read.refusal == ErrorNumber::kPathNotFound;
  if (is_missing && named_by == SettingsNamedBy::kInstall) {
    settings->NoteNoFile(std::move(path));
    return std::nullopt;
  }
  // The system's refusals, not the file's: the run fails as at any file
  // it can't read, and a unit's Restart= tries it again.
  if (read.refusal != ErrorNumber::kNone && !is_missing && read.words.empty() &&
      read.refusal != ErrorNumber::kAccessRefused) {
    FailureDetail detail;
    ReportText file;
    file.Append("settings file ");
    file.AppendEscaped(path);
    detail.refusal.Assign(file.view());
    RunError(read.refusal, Position::kSettingsRead, detail);
  }
  if (read.refusal != ErrorNumber::kNone) {
    ReportText line = Refusal(path, named_by);
    if (is_missing) {
      line.Append(" does not exist");
    } else if (!read.words.empty()) {
      line.Append(": ");
      line.AppendEscaped(read.words);
    } else {
      line.Append(" can't be read: ");
      line.Append(ErrorMeaning(read.refusal));
      line.Append(" (error ");
      line.AppendNumber(static_cast<int>(read.refusal));
      line.Append(")");
    }
    return std::string(line.view());
  }
  SettingsParse parse = ParseSettingsFile(read.text);
  if (parse.refused_line != 0) {
    ReportText line = Refusal(path, named_by);
    line.Append(", line ");
    line.AppendNumber(parse.refused_line);
    line.Append(": ");
    line.Append(parse.why);
    return std::string(line.view());
  }
  settings->TakeFile(std::move(path), named_by, std::move(parse.settings));
  return std::nullopt;
}

std::optional<std::string> TakeSettings(const RunContext& context,
                                        CommandLine* command_line) {
  if (std::optional<std::string> refusal =
          ReadSettings(command_line->settings_file,
                       context.files.opener(Position::kSettingsRead),
                       context.settings_reader, &context.environment)) {
    return refusal;
  }
  AddHiddenSetting(context.environment, command_line);
  return std::nullopt;
}

}  // namespace run
