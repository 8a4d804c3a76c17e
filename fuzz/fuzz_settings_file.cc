// The settings file's parser on arbitrary bytes.  Whatever it reads must
// be what it reads again when written back as the file's plainest lines
// (each value in double quotes, escaped), and a refusal must name a line
// of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "run/settings_file.h"

namespace {

bool IsName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// NAME="value", with a backslash before each ", \, ` and $.
std::string Written(const run::SettingLine& setting) {
  std::string line = setting.name + "=\"";
  for (const char c : setting.value) {
    if (c == '"' || c == '\\' || c == '`' || c == '$') line += '\\';
    line += c;
  }
  return line + "\"\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const run::SettingsParse parse = run::ParseSettingsFile(text);
  int lines = 1;
  for (const char c : text) lines += c == '\n';
  if (parse.refused_line != 0) {
    FUZZ_CHECK(parse.refused_line >= 1 && parse.refused_line <= lines);
    FUZZ_CHECK(!parse.why.empty());
  }
  int last_line = 0;
  std::string again;
  for (const run::SettingLine& setting : parse.settings) {
    FUZZ_CHECK(IsName(setting.name));
    FUZZ_CHECK(setting.line_number > last_line && setting.line_number <= lines);
    if (parse.refused_line != 0) {
      FUZZ_CHECK(setting.line_number < parse.refused_line);
    }
    last_line = setting.line_number;
    for (const char c : setting.value) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 0x20 || c == '\t' || c == '\x1b');
      FUZZ_CHECK(byte != 0x7f);
    }
    again += Written(setting);
  }
  const run::SettingsParse reread = run::ParseSettingsFile(again);
  FUZZ_CHECK(reread.refused_line == 0);
  FUZZ_CHECK(reread.settings.size() == parse.settings.size());
  for (std::size_t i = 0; i < reread.settings.size(); ++i) {
    FUZZ_CHECK(reread.settings[i].name == parse.settings[i].name);
    FUZZ_CHECK(reread.settings[i].value == parse.settings[i].value);
  }
  return 0;
}
