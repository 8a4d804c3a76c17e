// The rules every file name passes before it is opened.
#ifndef SRC_TEXT_FILE_NAME_H_
#define SRC_TEXT_FILE_NAME_H_

#include <string>
#include <string_view>

namespace text {

/// The name cut to its first 255 bytes, with a to z made A to Z.
std::string NormalizedFileName(std::string_view name);

/// Of a normalized name: true when it is empty or holds "*", "?" or a zero
/// byte (64).
bool IsBadFileName(std::string_view normalized);

/// Of a normalized name: true when it begins with one of the eleven device
/// names "NULL:", "KYBD:", "SCRN:", "CONS:", "LPT1:" to "LPT3:", "COM1:" to
/// "COM4:" (54).
bool IsDeviceFileName(std::string_view normalized);

}  // namespace text

#endif  // SRC_TEXT_FILE_NAME_H_
