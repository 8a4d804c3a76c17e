// The program's one catalogue of errors.  Every refusal, of the file system
// as of the program's own rules, is one of these numbers, and every report
// shows it with its meaning from this list: the console's "Error 53 at
// position: 102", the standard-error line and the guide's table.  The
// numbers are the board's own, fixed since its DOS days: add new ones, never
// renumber old ones.
#ifndef SRC_FAILURE_ERROR_NUMBER_H_
#define SRC_FAILURE_ERROR_NUMBER_H_

#include <span>
#include <string_view>

// The failure vocabulary (this, failure/position.h and failure/run_error.h)
// is the program's own and used by every folder, so it lives in the global
// namespace, as a language's own words would.
enum class ErrorNumber : int {
  kNone = 0,  // no refusal: what a call of the file system returns when done

  kBadArgument = 5,  // a text operation or a console position refused
  kOutOfRange = 6,   // a number beyond what it must fit
  kOutOfMemory = 7,
  kTextTooLong = 15,
  kBadRequest = 51,  // an invalid handle or request: a fault of the program
  kNotOpen = 52,     // a file number that isn't open
  kFileNotFound = 53,
  kBadFileMode = 54,  // a file used in the wrong direction, or a device name
  kAlreadyOpen = 55,
  kDeviceFailed = 57,
  kDiskFull = 61,  // a write stored fewer bytes than it was given
  kNoDataLeft = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kNoSuchDevice = 68,
  kSharingConflict = 70,  // held by another program, or write-protected
  kMediaError = 72,
  kAccessRefused = 75,
  kPathNotFound = 76,
};

/// One entry of the catalogue: a number and its meaning in a few plain
/// words, as the standard-error line and the guide's table give it.
struct ErrorEntry {
  ErrorNumber number;
  std::string_view meaning;
};

/// Every number the program can report, in increasing order.
std::span<const ErrorEntry> ErrorCatalogue();

/// The meaning of `number`; "failure" for one that isn't in the catalogue.
std::string_view ErrorMeaning(ErrorNumber number);

#endif  // SRC_FAILURE_ERROR_NUMBER_H_
