#include "run/display_file.h"

#include <cstdint>
#include <vector>

#include "build_texts.h"
#include "failure/run_error.h"
#include "text/file_numbers.h"
#include "text/number.h"

namespace run {

void WriteDisplayHead(text::FileTable& files, const NodeFiles& node) {
  constexpr int kDisplay = text::kDisplayFileNumber;
  constexpr int kHeader = text::kHeaderFileNumber;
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
  files.OpenInput(node.header, kHeader, Position::kHeaderOpen);
  // Item by item, not line by line: a comma in a header line splits it.
  while (!files.AtEnd(kHeader, Position::kHeaderAtEnd)) {
    files.WriteLine(kDisplay,
                    files.ReadItem(kHeader, Position::kHeaderReadItem),
                    Position::kHeaderWriteLine);
  }
  files.CloseFile(kHeader, Position::kHeaderClose);
}

void WriteDisplayTrailer(text::FileTable& files, const RunConfig& config) {
  constexpr int kDisplay = text::kDisplayFileNumber;
  const std::int16_t blank_lines =
      text::RoundToInt(config.BlankLineCount, Position::kTrailerBlankLineCount);
  for (int line = 0; line < blank_lines; ++line) {
    files.WriteLine(kDisplay, "", Position::kTrailerBlankLine);
  }
  files.WriteLine(kDisplay, build_texts::kFileCreditLine,
                  Position::kTrailerCreditLine);
  files.WriteLine(kDisplay, build_texts::kFileContactLine,
                  Position::kTrailerContactLine);
  files.WriteLine(kDisplay, "{PB", Position::kTrailerClosingMarker);
  files.CloseAll(Position::kTrailerClose);
}

}  // namespace run
