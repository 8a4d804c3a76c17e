// How far apart two names are, for a guess at what was meant: a misspelt
// option, a misspelt setting.
#ifndef SRC_TEXT_EDIT_DISTANCE_H_
#define SRC_TEXT_EDIT_DISTANCE_H_

#include <span>
#include <string_view>

namespace text {

/// The fewest edits that make `name` into `other`: a byte substituted,
/// inserted or deleted, or two neighbouring bytes swapped, each counting
/// one, and no byte edited twice (so "--stirct" is 1 from "--strict").
/// Bytes compare exactly, letter case included.
int EditDistance(std::string_view name, std::string_view other);

/// Of `known`, the name nearest to `name` (EditDistance) when it is at most
/// `most` edits away and no other known name is as near; empty otherwise.
/// `name` itself, where it is known, is no guess.
std::string_view NearestName(std::string_view name,
                             std::span<const std::string_view> known, int most);

}  // namespace text

#endif  // SRC_TEXT_EDIT_DISTANCE_H_
