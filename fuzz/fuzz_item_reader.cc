// The item reader on arbitrary file bytes: ReadItem, ReadNumber and AtEnd
// in an order the input chooses, with data appended between them as
// another program on the board would.  The same steps run on the bytes as
// a disk file and as a character device, which the reader fills in
// different ways; both must give the same items.
//
// Input: one byte of step count, that many step bytes, two bytes (little
// endian) of the file's first length, then the file's bytes; whatever lies
// past that first length is appended by the steps that append.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "failure/run_error.h"
#include "fuzz/fuzz_checks.h"
#include "platform/fakes/memory_file_system.h"
#include "text/file_table.h"
#include "text/rights_for_tests.h"
#include "text/text.h"
#include "text/text_value.h"

namespace {

constexpr Position kHere = Position::kHeaderReadItem;
constexpr std::size_t kBufferSize = 128;

enum class Step { kReadItem, kReadNumber, kAtEnd, kAppend };

// What one step gave: an item, a number, an answer, or a failure.
struct Outcome {
  std::string item;
  long double number = 0;
  bool at_end = false;
  int error_number = 0;
  bool operator==(const Outcome& other) const {
    return item == other.item && number == other.number &&
           at_end == other.at_end && error_number == other.error_number;
  }
};

struct Input {
  std::vector<std::uint8_t> steps;
  std::string_view first;
  std::string_view appended;
};

Input Parse(const std::uint8_t* data, std::size_t size) {
  Input input;
  std::size_t at = 0;
  const std::size_t step_count = size > 0 ? data[at++] % 64 : 0;
  for (std::size_t i = 0; i < step_count && at < size; ++i) {
    input.steps.push_back(data[at++]);
  }
  std::size_t first_length = 0;
  if (at + 2 <= size) {
    first_length = data[at] | (std::size_t{data[at + 1]} << 8);
    at += 2;
  }
  const std::string_view rest(reinterpret_cast<const char*>(data) + at,
                              size - at);
  input.first = rest.substr(0, first_length);
  input.appended = rest.substr(input.first.size());
  return input;
}

std::vector<Outcome> Replay(const Input& input, bool is_device) {
  platform::MemoryFileSystem disk;
  if (is_device) {
    disk.SetDevice("IN", input.first);
  } else {
    disk.SetFile("IN", input.first);
  }
  std::string_view appended = input.appended;
  std::vector<Outcome> outcomes;
  {
    text::FileTable files(disk);
    text::DecideRights(disk, files);
    files.OpenInput(files.Resolve("IN"), 1, kHere, kHere);
    // Set while AtEnd has said yes and nothing was appended since.
    bool is_known_empty = false;
    for (std::uint8_t byte : input.steps) {
      const Step step = static_cast<Step>(byte % 4);
      Outcome outcome;
      const std::size_t reads_before = disk.reads().size();
      try {
        switch (step) {
          case Step::kReadItem:
            outcome.item = files.ReadItem(1, kHere);
            FUZZ_CHECK(outcome.item.size() <=
                       static_cast<std::size_t>(text::MaxTextLength));
            break;
          case Step::kReadNumber:
            outcome.number = text::TextValue(files.ReadNumberText(1, kHere));
            FUZZ_CHECK(std::isfinite(outcome.number));
            break;
          case Step::kAtEnd:
            outcome.at_end = files.AtEnd(1, kHere);
            // It consumes nothing, so asking again gives the same answer.
            FUZZ_CHECK(files.AtEnd(1, kHere) == outcome.at_end);
            break;
          case Step::kAppend: {
            const std::size_t count = std::size_t{byte} / 4 + 1;
            disk.Append("IN", appended.substr(0, count));
            appended.remove_prefix(std::min(count, appended.size()));
            break;
          }
        }
      } catch (const RunFailure& failure) {
        outcome.error_number = failure.error_number;
        FUZZ_CHECK(failure.program_position == static_cast<int>(kHere));
        // An item over MaxTextLength, or nothing left to read; numbers are
        // cut at 255 bytes and never get too long.
        FUZZ_CHECK(failure.error_number == 62 ||
                   (failure.error_number == 15 && step == Step::kReadItem));
      }
      if (is_known_empty && step != Step::kAtEnd && step != Step::kAppend) {
        FUZZ_CHECK(outcome.error_number == 62);
      }
      if (step == Step::kAtEnd) is_known_empty = outcome.at_end;
      if (step == Step::kAppend) is_known_empty = false;
      // Input goes through the 128-byte buffer, one read per filling.
      for (std::size_t i = reads_before; i < disk.reads().size(); ++i) {
        FUZZ_CHECK(disk.reads()[i].size == kBufferSize);
      }
      outcomes.push_back(outcome);
      // A failure ends the run: nothing reads on after it.
      if (outcome.error_number != 0) break;
    }
    files.CloseAll(kHere);
  }
  FUZZ_CHECK(disk.open_count() == 0);
  // Reading never changes the file.
  FUZZ_CHECK(disk.changed_names().empty());
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const Input input = Parse(data, size);
  FUZZ_CHECK(Replay(input, false) == Replay(input, true));
  return 0;
}
