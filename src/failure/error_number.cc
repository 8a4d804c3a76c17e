#include "failure/error_number.h"

#include <algorithm>

namespace {

// The guide's and the man page's tables of errors are checked against this list
// (tests/test_docs.py reads it).
constexpr ErrorEntry kCatalogue[] = {
    {ErrorNumber::kBadArgument, "a logon record does not fit the layout"},
    {ErrorNumber::kOutOfRange, "a number out of range"},
    {ErrorNumber::kOutOfMemory, "out of memory"},
    {ErrorNumber::kTextTooLong, "a text longer than 32750 characters"},
    {ErrorNumber::kBadRequest, "an invalid handle or request"},
    {ErrorNumber::kNotOpen, "a file number that is not open"},
    {ErrorNumber::kFileNotFound, "file not found"},
    {ErrorNumber::kBadFileMode, "a device name where a file belongs"},
    {ErrorNumber::kAlreadyOpen, "a file number that is already open"},
    {ErrorNumber::kDeviceFailed, "device failure"},
    {ErrorNumber::kDiskFull, "disk full"},
    {ErrorNumber::kNoDataLeft, "no data left"},
    {ErrorNumber::kBadRecordNumber, "a record number below 1"},
    {ErrorNumber::kBadFileName, "a bad file name"},
    {ErrorNumber::kTooManyFiles, "too many open files"},
    {ErrorNumber::kNoSuchDevice, "no such drive or device"},
    {ErrorNumber::kSharingConflict,
     "the file is held by another program, or write-protected"},
    {ErrorNumber::kMediaError, "data or media error"},
    {ErrorNumber::kAccessRefused, "access refused"},
    {ErrorNumber::kPathNotFound, "path not found"},
};

}  // namespace

// The span refers to the static array itself, so it stays valid after the call.
std::span<const ErrorEntry> ErrorCatalogue() { return kCatalogue; }

std::string_view ErrorMeaning(ErrorNumber number) {
  const auto* found = std::find_if(
      std::begin(kCatalogue), std::end(kCatalogue),
      [number](const ErrorEntry& e) { return e.number == number; });
  // The end test has to come before the dereference: kNone (0) has no entry and gives "failure",
  // while 53 gives "file not found".
  return found == std::end(kCatalogue) ? "failure" : found->meaning;
}
