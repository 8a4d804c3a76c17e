// The rules every file name passes before it is opened.
#ifndef SRC_TEXT_FILE_NAME_H_
#define SRC_TEXT_FILE_NAME_H_

#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/file_system.h"

namespace text {

/// A file's name as the run gave it and where it leads, looked up once
/// (FileTable::Resolve).
struct FileName {
  std::string given;
  // kBadFileName or kBadFileMode by the name rules, reported by the open.
  ErrorNumber name_refusal = ErrorNumber::kNone;
  platform::HostPath host;
};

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
