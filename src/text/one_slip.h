// Whether two names differ by a slip of one key, for a guess at what was
// meant: the caller log beside a misspelt one, the option beside a
// misspelt one.
#ifndef SRC_TEXT_ONE_SLIP_H_
#define SRC_TEXT_ONE_SLIP_H_

#include <string_view>

namespace text {

/// Whether `name` and `other` differ by one slip: only in the case of ASCII
/// letters, or by one character substituted, inserted or deleted (case
/// aside).  The same bytes are no slip.
bool DiffersByOneSlip(std::string_view name, std::string_view other);

}  // namespace text

#endif  // SRC_TEXT_ONE_SLIP_H_
