#include "run/node_config.h"

#include "text/file_numbers.h"
#include "text/number.h"
#include "text/text.h"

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
                         platform::FileIdentity* read) {
  constexpr int kFile = text::kConfigFileNumber;
  files.OpenInput(config_file, kFile, Position::kConfigOpen);
  // Whoever may change the configuration may aim the run at any file, so a
  // run as root goes on with no more rights than they have.
  files.ActAsOwnerOf(kFile, Position::kConfigOwner);
  if (read != nullptr) *read = files.IdentityOf(kFile, Position::kConfigOpen);

  RunConfig config;
  config.CallerLogPath = files.ReadItem(kFile, Position::kConfigCallerLogPath);
  config.DisplayFilePath =
      files.ReadItem(kFile, Position::kConfigDisplayFilePath);
  config.HeaderFilePath =
      files.ReadItem(kFile, Position::kConfigHeaderFilePath);
  // Each number is stored before the next item is read, so a count beyond
  // single precision ends the run there.
  config.CallerCount =
      text::StoreSingle(files.ReadNumber(kFile, Position::kConfigCallerCount),
                        Position::kConfigCallerCountStore);
  config.BlankLineCount = text::StoreSingle(
      files.ReadNumber(kFile, Position::kConfigBlankLineCount),
      Position::kConfigBlankLineCountStore);
  files.CloseAll(Position::kConfigClose);
  return config;
}

}  // namespace run
