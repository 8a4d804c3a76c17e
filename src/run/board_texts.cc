#include "run/board_texts.h"

#include <string_view>

#include "build_texts.h"
#include "run/speed_names.h"

namespace run {
namespace {

// A console row has 80 columns, and a text that fills the last one leaves
// the cursor waiting to wrap: the banner's lines take 79 at most.
constexpr std::size_t kLongestConsoleLine = 79;

struct Text {
  const char* variable;
  std::string BoardTexts::*field;
  const char* built_in;
  bool is_placeholder;  // the built-in text is the build's placeholder
  bool is_on_the_console;
};

constexpr Text kTexts[] = {
    {"TOLV_FILE_CREDIT", &BoardTexts::file_credit, build_texts::kFileCreditLine,
     build_texts::kIsFileCreditPlaceholder, false},
    {"TOLV_FILE_CONTACT", &BoardTexts::file_contact,
     build_texts::kFileContactLine, build_texts::kIsFileContactPlaceholder,
     false},
    {"TOLV_CONSOLE_CREDIT", &BoardTexts::console_credit,
     build_texts::kConsoleCreditLine, build_texts::kIsConsoleCreditPlaceholder,
     true},
    {"TOLV_CONSOLE_CONTACT", &BoardTexts::console_contact,
     build_texts::kConsoleContactLine,
     build_texts::kIsConsoleContactPlaceholder, true},
};

}  // namespace

std::array<ChosenText, 4> ChooseBoardTexts(
    const platform::Environment& environment) {
  static_assert(std::size(kTexts) == 4);
  std::array<ChosenText, 4> chosen;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const char* value = environment.Get(kTexts[i].variable);
    chosen[i] = {
        kTexts[i].variable, value != nullptr ? value : kTexts[i].built_in,
        value != nullptr, value == nullptr && kTexts[i].is_placeholder};
  }
  return chosen;
}

std::optional<std::string> ReadBoardTexts(
    const platform::Environment& environment, BoardTexts* texts) {
  const std::array<ChosenText, 4> chosen_texts = ChooseBoardTexts(environment);
  for (std::size_t i = 0; i < chosen_texts.size(); ++i) {
    const Text& text = kTexts[i];
    const std::string_view chosen = chosen_texts[i].text;
    // A line end in a text would end the line early: in the display file
    // it would make a line of its own that the board doesn't expect.
    if (chosen.find_first_of("\r\n") != std::string_view::npos) {
      return std::string("tolv: ") + text.variable +
             " holds a line end (CR or LF); it must be one line";
    }
    if (text.is_on_the_console && chosen.size() > kLongestConsoleLine) {
      return std::string("tolv: ") + text.variable + " is " +
             std::to_string(chosen.size()) +
             " characters long; a console line takes 79 at most";
    }
    texts->*text.field = chosen;
  }
  if (const char* speed_names = environment.Get("TOLV_SPEED_NAMES")) {
    return ParseSpeedNames(speed_names, &texts->speed_names);
  }
  return std::nullopt;
}

}  // namespace run
