#include "run/node_config.h"

#include <utility>

#include "text/file_numbers.h"
#include "text/number.h"
#include "text/text.h"
#include "text/text_value.h"

namespace run {

std::string NodeNumber(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front()) tail += ' ';
    tail += argument;
  }
  return text::TextTrimLeft(tail);
}

std::string ConfigFileName(std::string_view node_number) {
  return text::TextConcat(
      text::TextConcat("TOLV", node_number, Position::kConfigName), ".CFG",
      Position::kConfigName);
}

RunConfig ReadNodeConfig(text::FileTable& files,
                         const text::FileName& config_file,
                         platform::FileIdentity* read,
                         std::vector<std::string>* items) {
  constexpr int kFile = text::kConfigFileNumber;
  files.OpenInput(config_file, kFile, Position::kConfigOpen);
  // Whoever may change the configuration may aim the run at any file, so a
  // run as root goes on with no more rights than they have.
  files.ActAsOwnerOf(kFile, Position::kConfigOwner);
  if (read != nullptr) *read = files.IdentityOf(kFile, Position::kConfigOpen);

  const auto text_item = [&](Position where) {
    std::string item = files.ReadItem(kFile, where);
    if (items != nullptr) items->push_back(item);
    return item;
  };
  const auto number_item = [&](Position where) {
    std::string item = files.ReadNumberText(kFile, where);
    const long double value = text::TextValue(item);
    if (items != nullptr) items->push_back(std::move(item));
    return value;
  };
  RunConfig config;
  config.CallerLogPath = text_item(Position::kConfigCallerLogPath);
  config.DisplayFilePath = text_item(Position::kConfigDisplayFilePath);
  config.HeaderFilePath = text_item(Position::kConfigHeaderFilePath);
  // Each number is stored before the next item is read, so a count beyond
  // single precision ends the run there.
  config.CallerCount =
      text::StoreSingle(number_item(Position::kConfigCallerCount),
                        Position::kConfigCallerCountStore);
  config.BlankLineCount =
      text::StoreSingle(number_item(Position::kConfigBlankLineCount),
                        Position::kConfigBlankLineCountStore);
  files.CloseAll(Position::kConfigClose);
  return config;
}

}  // namespace run
