#include "run/display_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure/run_error.h"
#include "text/file_numbers.h"
#include "text/number.h"

namespace run {

namespace {

// Reads the header file item by item, not line by line (a comma in a header
// line splits it), handing each item to `take`.
template <typename Take>
void ReadHeader(text::FileTable& files, const text::FileName& header,
                Take take) {
  constexpr int kHeader = text::kHeaderFileNumber;
  files.OpenInput(header, kHeader, Position::kHeaderOpen);
  while (!files.AtEnd(kHeader, Position::kHeaderAtEnd)) {
    take(files.ReadItem(kHeader, Position::kHeaderReadItem));
  }
  files.CloseFile(kHeader, Position::kHeaderClose);
}

}  // namespace

void WriteDisplayHead(text::FileTable& files, const NodeFiles& node) {
  constexpr int kDisplay = text::kDisplayFileNumber;
  // A header that is a pipe or a device may keep a read waiting (for
  // seconds, up to the device's deadline): it is read before the display
  // file is held, so that the nodes sharing that file don't wait with it.
  const bool is_read_first = node.header.host.exists &&
                             !node.header.host.is_disk_file &&
                             node.header.name_refusal == ErrorNumber::kNone;
  std::vector<std::string> read_first;
  if (is_read_first) {
    ReadHeader(files, node.header, [&](std::string item) {
      read_first.push_back(std::move(item));
    });
  }

  // Opening the display file empties it.  Named by a slip as one of the
  // files the run reads, it would take the board's log, the node's
  // settings or the header with it; and a log that doesn't exist yet would
  // be written as display text and read back as the board's records.  The
  // names are compared first, so that nothing is created for a slip; the
  // file opened then, so that a name that leads elsewhere by the time it is
  // opened is caught too.
  std::vector<platform::FileIdentity> inputs = {node.config_read};
  for (const text::FileName* input :
       {&node.caller_log, &node.config, &node.header}) {
    if (text::FileTable::NameTheSameFile(node.display, *input)) {
      RunError(ErrorNumber::kSharingConflict, Position::kDisplayIsAnInput);
    }
    if (input->host.exists) inputs.push_back(input->host.identity);
  }
  files.OpenOutput(node.display, kDisplay, Position::kDisplayOpen, inputs,
                   Position::kDisplayIsAnInput);
  files.WriteLine(kDisplay, "{NS", Position::kDisplayOpeningMarker);
  const auto write = [&](std::string_view item) {
    files.WriteLine(kDisplay, item, Position::kHeaderWriteLine);
  };
  if (is_read_first) {
    for (const std::string& item : read_first) write(item);
  } else {
    ReadHeader(files, node.header, write);
  }
}

void WriteDisplayTrailer(text::FileTable& files, const RunConfig& config,
                         const BoardTexts& texts) {
  constexpr int kDisplay = text::kDisplayFileNumber;
  const std::int16_t blank_lines =
      text::RoundToInt(config.BlankLineCount, Position::kTrailerBlankLineCount);
  for (int line = 0; line < blank_lines; ++line) {
    files.WriteLine(kDisplay, "", Position::kTrailerBlankLine);
  }
  files.WriteLine(kDisplay, texts.file_credit, Position::kTrailerCreditLine);
  files.WriteLine(kDisplay, texts.file_contact, Position::kTrailerContactLine);
  files.WriteLine(kDisplay, "{PB", Position::kTrailerClosingMarker);
  files.CloseAll(Position::kTrailerClose);
}

}  // namespace run
