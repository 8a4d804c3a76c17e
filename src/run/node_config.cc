#include "run/node_config.h"

#include <utility>

#include "run/config_items.h"
#include "run/node_files.h"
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

bool BeginsWithByteOrderMark(const std::vector<std::string>& items) {
  // Taken as the item's first bytes: an editor on Windows writes one, and
  // no DOS name begins so.
  return !items.empty() && items.front().starts_with("\xEF\xBB\xBF");
}

RunConfig ReadNodeConfig(text::FileTable& files,
                         const text::FileName& config_file, ConfigRead* read) {
  constexpr int kFile = kConfigFileNumber;
  files.OpenConfiguration(config_file, kFile, Position::kConfigOpen,
                          Position::kConfigOwner);
  read->file = files.IdentityOf(kFile, Position::kConfigOpen);

  const auto text_item = [&](const ConfigItem& item) {
    std::string text = files.ReadItem(kFile, item.read_at);
    read->items.push_back(text);
    return text;
  };
  // Each number is stored before the next item is read, so a count beyond
  // single precision ends the run there.
  const auto number_item = [&](const ConfigItem& item) {
    std::string text = files.ReadNumberText(kFile, item.read_at);
    const long double value = text::TextValue(text);
    read->items.push_back(std::move(text));
    return text::StoreSingle(value, item.stored_at);
  };
  RunConfig config;
  config.CallerLogPath = text_item(kConfigItems[0]);
  config.DisplayFilePath = text_item(kConfigItems[1]);
  config.HeaderFilePath = text_item(kConfigItems[2]);
  config.CallerCount = number_item(kConfigItems[3]);
  config.BlankLineCount = number_item(kConfigItems[4]);
  // Asked of the buffer, not of the file: a run reads no further.
  read->items_end = files.InputPosition(kFile);
  read->after_items = files.InputRest(kFile).substr(0, kKeptAfter);
  files.CloseAll(Position::kConfigClose);
  return config;
}

}  // namespace run
