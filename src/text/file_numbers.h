// The file numbers the run opens its files under.
#ifndef SRC_TEXT_FILE_NUMBERS_H_
#define SRC_TEXT_FILE_NUMBERS_H_

namespace text {

// The node configuration file is read and closed before the caller log is
// opened, so the two share number 1.
inline constexpr int kConfigFileNumber = 1;
inline constexpr int kCallerLogFileNumber = 1;
inline constexpr int kDisplayFileNumber = 2;
inline constexpr int kHeaderFileNumber = 3;
// The file --json names: looked up under this number, for reports, but
// written whole and never opened in the table.
inline constexpr int kJsonFileNumber = 4;

}  // namespace text

#endif  // SRC_TEXT_FILE_NUMBERS_H_
