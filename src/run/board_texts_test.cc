#include "run/board_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "build_texts.h"
#include "platform/fakes/memory_environment.h"

namespace run {
namespace {

TEST(BoardTexts, UnsetAreBuiltInAndSetAreTakenAsGiven) {
  platform::MemoryEnvironment environment;
  // Set, even empty, is the text: its bytes as given, ESC and CP437 too.
  environment.Set("TOLV_FILE_CREDIT", "");
  environment.Set("TOLV_FILE_CONTACT", "\x1b[1mCall 555-0188\x1b[0m \xb0\xb1");
  // 79 is the longest console text accepted; the next test has 80 refused.
  environment.Set("TOLV_CONSOLE_CREDIT", std::string(79, '='));
  BoardTexts texts;
  EXPECT_EQ(std::nullopt, ReadBoardTexts(environment, &texts));
  EXPECT_EQ("", texts.file_credit);
  EXPECT_EQ("\x1b[1mCall 555-0188\x1b[0m \xb0\xb1", texts.file_contact);
  EXPECT_EQ(std::string(79, '='), texts.console_credit);
  // The one variable left unset here, so its field falls back to the built-in text.
  EXPECT_EQ(build_texts::kConsoleContactLine, texts.console_contact);
}

TEST(BoardTexts, ATextThatIsNoOneLineIsRefusedByItsName) {
  struct Case {
    const char* variable;
    std::string value;
    std::string refusal;
  };
  // Each row sets one variable. ReadBoardTexts stops at the first text it refuses, so the built-in
  // texts checked earlier must pass for the row's own variable to be named.
  const Case kCases[] = {
      {"TOLV_FILE_CREDIT", "two\r\nlines",
       "tolv: TOLV_FILE_CREDIT holds a line end (CR or LF); it must be one "
       "line"},
      {"TOLV_FILE_CONTACT", "ends in a line feed\n",
       "tolv: TOLV_FILE_CONTACT holds a line end (CR or LF); it must be one "
       "line"},
      {"TOLV_CONSOLE_CONTACT", std::string(80, 'x'),
       "tolv: TOLV_CONSOLE_CONTACT is 80 characters long; a console line "
       "takes 79 at most"},
      {"TOLV_CONSOLE_CREDIT", "\r",
       "tolv: TOLV_CONSOLE_CREDIT holds a line end (CR or LF); it must be "
       "one line"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.variable);
    platform::MemoryEnvironment environment;
    environment.Set(c.variable, c.value);
    BoardTexts texts;
    // An empty optional is unequal to a string, so this also fails when nothing is refused.
    EXPECT_EQ(c.refusal, ReadBoardTexts(environment, &texts));
  }
  // The display file's lines may be as long as the board likes.
  platform::MemoryEnvironment environment;
  environment.Set("TOLV_FILE_CREDIT", std::string(300, 'x'));
  BoardTexts texts;
  EXPECT_EQ(std::nullopt, ReadBoardTexts(environment, &texts));
}

}  // namespace
}  // namespace run
