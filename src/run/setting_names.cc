#include "run/setting_names.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "run/report_text.h"
#include "text/edit_distance.h"

namespace run {
namespace {

constexpr std::string_view kSettingsName = "TOLV_SETTINGS";
constexpr std::string_view kNames[] = {
    "TOLV_FILE_CREDIT",     "TOLV_FILE_CONTACT", "TOLV_CONSOLE_CREDIT",
    "TOLV_CONSOLE_CONTACT", "TOLV_HIDE",         "TOLV_SPEED_NAMES",
    kSettingsName};
constexpr std::string_view kDrivePrefix = "TOLV_DRIVE_";

// Every name tolv reads, TOLV_DRIVE_A to TOLV_DRIVE_Z in capitals.
const std::vector<std::string_view>& KnownNames() {
  static const std::vector<std::string> drives = [] {
    std::vector<std::string> names;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      names.push_back(std::string(kDrivePrefix) + letter);
    }
    return names;
  }();
  static const std::vector<std::string_view> known = [] {
    std::vector<std::string_view> names(std::begin(kNames), std::end(kNames));
    names.insert(names.end(), drives.begin(), drives.end());
    return names;
  }();
  return known;
}

// The known name `name` is most likely a slip of: the same in capitals, or
// the nearest at most two edits away; empty where there is none.
std::string Guess(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = platform::UpperAscii(c);
  if (upper != name && IsSettingName(upper)) return upper;
  return std::string(text::NearestName(name, KnownNames(), 2));
}

// "/etc/default/tolv, line 3", the path's odd bytes escaped.
std::string FileLine(const Settings& settings, int line_number) {
  ReportText where;
  where.AppendEscaped(settings.path());
  where.Append(", line ");
  where.AppendNumber(line_number);
  return std::string(where.view());
}

std::string Warning(std::string_view name, std::string_view where) {
  ReportText line;
  line.AppendEscaped(name);
  line.Append(" is no setting of tolv");
  const std::string guess = Guess(name);
  if (!guess.empty()) {
    line.Append("; did you mean ");
    line.Append(guess);
    line.Append("?");
  }
  line.Append(" (");
  line.Append(where);
  line.Append(")");
  if (guess.empty()) line.Append(": tolv --help lists its settings");
  return std::string(line.view());
}

}  // namespace

bool IsSettingName(std::string_view name) {
  if (name.size() == kDrivePrefix.size() + 1 &&
      name.starts_with(kDrivePrefix)) {
    return platform::IsAsciiLetter(name.back());
  }
  for (const std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

std::vector<std::string> SettingWarnings(const Settings& settings) {
  std::vector<std::string> warnings;
  for (const SettingLine& line : settings.file_lines()) {
    const std::string where = FileLine(settings, line.line_number);
    if (line.name == kSettingsName) {
      warnings.push_back(
          "TOLV_SETTINGS in a settings file names no other file (" + where +
          "): set it in the environment, or give --settings FILE");
    } else if (!IsSettingName(line.name)) {
      warnings.push_back(Warning(line.name, where));
    }
  }
  for (const std::string& name :
       settings.process().NamesBeginningWith("TOLV_")) {
    if (!IsSettingName(name)) {
      warnings.push_back(Warning(name, "in the environment"));
    }
  }
  return warnings;
}

}  // namespace run
