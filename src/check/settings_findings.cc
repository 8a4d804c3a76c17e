#include "check/settings_findings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "run/setting_names.h"

namespace check {
namespace {

bool IsBoardText(std::string_view name) {
  return name == "TOLV_FILE_CREDIT" || name == "TOLV_FILE_CONTACT" ||
         name == "TOLV_CONSOLE_CREDIT" || name == "TOLV_CONSOLE_CONTACT";
}

void AppendFileLine(const run::Settings& settings, int line_number,
                    ReportText* line) {
  line->AppendEscaped(settings.path());
  line->Append(", line ");
  line->AppendNumber(line_number);
}

void DescribeFile(const run::Settings& settings, bool is_read,
                  Findings* findings) {
  ReportText line;
  line.Append("settings file: ");
  if (!is_read) {
    // It is read with the rights that the configuration's name gives.
    line.Append("not read: a run fails before it reads it (see the summary)");
    findings->Add(line);
    return;
  }
  if (!settings.has_file()) {
    line.Append("none: ");
    line.AppendEscaped(settings.path());
    line.Append(
        " (the install's own) does not exist, so the environment alone "
        "gives the settings");
    findings->Add(line);
    return;
  }
  line.AppendEscaped(settings.path());
  switch (settings.named_by()) {
    case run::SettingsNamedBy::kInstall:
      line.Append(" (the install's own)");
      break;
    case run::SettingsNamedBy::kOption:
      line.Append(" (--settings)");
      break;
    case run::SettingsNamedBy::kEnvironment:
      line.Append(" (TOLV_SETTINGS)");
      break;
  }
  findings->Add(line);
}

}  // namespace

void AppendOrigin(const run::Settings& settings, std::string_view name,
                  ReportText* line) {
  const run::SettingOrigin origin = settings.OriginOf(name);
  switch (origin.layer) {
    case run::SettingOrigin::Layer::kUnset:
      line->Append("(built in)");
      return;
    case run::SettingOrigin::Layer::kFile:
      line->Append("(");
      AppendFileLine(settings, origin.line_number, line);
      line->Append(")");
      return;
    case run::SettingOrigin::Layer::kEnvironment:
      line->Append("(from the environment");
      if (origin.line_number != 0) {
        line->Append(", over ");
        AppendFileLine(settings, origin.line_number, line);
      }
      line->Append(")");
      return;
  }
}

void DescribeSettings(const run::Settings& settings,
                      const run::BoardTexts& texts, bool is_read,
                      Findings* findings) {
  DescribeFile(settings, is_read, findings);
  std::vector<std::string> names = settings.NamesBeginningWith("TOLV_");
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!run::IsSettingName(name) || IsBoardText(name) ||
        name == "TOLV_SETTINGS") {
      continue;
    }
    ReportText line;
    line.Append("setting ");
    line.Append(name);
    line.Append(": \"");
    line.AppendEscaped(settings.Get(name.c_str()));
    line.Append("\" ");
    AppendOrigin(settings, name, &line);
    findings->Add(line);
  }
  for (const callerlog::SpeedName& name : texts.speed_names) {
    ReportText line;
    line.Append("speed name: ");
    line.AppendNumber(name.bps);
    line.Append(" BAUD shows as \"");
    line.AppendEscaped(name.text);
    line.Append("\" in the list");
    findings->Add(line);
  }
  for (const std::string& warning : run::SettingWarnings(settings)) {
    ReportText line;
    line.Append(warning);
    findings->Add(line, true);
  }
}

}  // namespace check
