#include "run/settings.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/ascii.h"

namespace run {
namespace {

constexpr std::string_view kDrivePrefix = "TOLV_DRIVE_";

// TOLV_DRIVE_c for TOLV_DRIVE_C and the other way round; nothing for any
// other name.
std::optional<std::string> OtherCaseOfDrive(std::string_view name) {
  if (name.size() != kDrivePrefix.size() + 1 ||
      !name.starts_with(kDrivePrefix)) {
    return std::nullopt;
  }
  const char letter = name.back();
  if (!platform::IsAsciiLetter(letter)) return std::nullopt;
  std::string other(name);
  other.back() = platform::UpperAscii(letter) == letter
                     ? static_cast<char>(letter - 'A' + 'a')
                     : platform::UpperAscii(letter);
  return other;
}

}  // namespace

const SettingLine* Settings::FileLineOf(std::string_view name) const {
  if (!name.starts_with("TOLV_")) return nullptr;
  const std::optional<std::string> other = OtherCaseOfDrive(name);
  const SettingLine* other_line = nullptr;
  for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
    if (line->name == name) return &*line;
    if (other && other_line == nullptr && line->name == *other) {
      other_line = &*line;
    }
  }
  return other_line;
}

const char* Settings::Get(const char* name) const {
  if (const char* value = process_.Get(name)) return value;
  if (const std::optional<std::string> other = OtherCaseOfDrive(name)) {
    if (const char* value = process_.Get(other->c_str())) return value;
  }
  const SettingLine* line = FileLineOf(name);
  return line != nullptr ? line->value.c_str() : nullptr;
}

std::vector<std::string> Settings::NamesBeginningWith(
    std::string_view prefix) const {
  std::vector<std::string> names = process_.NamesBeginningWith(prefix);
  for (const SettingLine& line : lines_) {
    if (line.name.starts_with(prefix) &&
        std::find(names.begin(), names.end(), line.name) == names.end()) {
      names.push_back(line.name);
    }
  }
  return names;
}

void Settings::TakeFile(std::string path, SettingsNamedBy named_by,
                        std::vector<SettingLine> lines) {
  has_file_ = true;
  path_ = std::move(path);
  named_by_ = named_by;
  lines_ = std::move(lines);
}

void Settings::NoteNoFile(std::string path) {
  has_file_ = false;
  path_ = std::move(path);
  named_by_ = SettingsNamedBy::kInstall;
  lines_.clear();
}

SettingOrigin Settings::OriginOf(std::string_view name) const {
  const std::string given(name);
  const std::optional<std::string> other = OtherCaseOfDrive(name);
  const SettingLine* line = FileLineOf(name);
  if (process_.Get(given.c_str()) != nullptr ||
      (other && process_.Get(other->c_str()) != nullptr)) {
    return {SettingOrigin::Layer::kEnvironment,
            line != nullptr ? line->line_number : 0};
  }
  if (line != nullptr) return {SettingOrigin::Layer::kFile, line->line_number};
  return {};
}

}  // namespace run
