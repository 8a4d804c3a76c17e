// What the fuzz targets accept as the end of a run, and how they give up.
#ifndef FUZZ_FUZZ_CHECKS_H_
#define FUZZ_FUZZ_CHECKS_H_

#include <cstdio>
#include <string_view>
#include <vector>

#include "failure/error_number.h"
#include "platform/fakes/memory_file_system.h"

namespace fuzz {

/// Whether the program may end with `error_number`: one of the catalogue's
/// numbers, but for a file number used while not open, which the run never
/// does.  A RunFailure with any other number is a fault, whatever the input.
inline bool IsProgramErrorNumber(int error_number) {
  if (error_number == static_cast<int>(ErrorNumber::kNotOpen)) return false;
  for (const ErrorEntry& entry : ErrorCatalogue()) {
    if (static_cast<int>(entry.number) == error_number) return true;
  }
  return false;
}

/// What separates the node's files in an input.
inline constexpr std::string_view kNodeSeparator = "~~~\n";

/// Makes a node on `disk` from `input`: TOLV1.CFG, HEADER.TXT and
/// CALLERS.LOG with kNodeSeparator between them; without a third part there
/// is no caller log, without a second the header is empty.
inline void MakeNode(std::string_view input, platform::MemoryFileSystem* disk) {
  std::vector<std::string_view> parts;
  while (parts.size() < 2) {
    const std::size_t at = input.find(kNodeSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kNodeSeparator.size());
  }
  parts.push_back(input);
  disk->SetFile("TOLV1.CFG", parts[0]);
  disk->SetFile("HEADER.TXT", parts.size() > 1 ? parts[1] : "");
  if (parts.size() > 2) disk->SetFile("CALLERS.LOG", parts[2]);
}

/// Trapping, not returning: libFuzzer keeps the input that got here as a
/// crash artifact, and the message says which promise it broke.
[[noreturn]] inline void Fail(const char* condition, const char* file,
                              int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  __builtin_trap();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::fuzz::Fail(#condition, __FILE__, __LINE__))

#endif  // FUZZ_FUZZ_CHECKS_H_
