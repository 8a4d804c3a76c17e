#include "text/edit_distance.h"

#include <algorithm>
#include <vector>

namespace text {

// The optimal string alignment distance, three rows at a time: the
// previous two rows are all a swap of neighbours needs.
int EditDistance(std::string_view name, std::string_view other) {
  const std::size_t width = other.size() + 1;
  std::vector<int> before(width), last(width), row(width);
  for (std::size_t j = 0; j < width; ++j) last[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= name.size(); ++i) {
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j < width; ++j) {
      const int cost = name[i - 1] == other[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      if (i > 1 && j > 1 && name[i - 1] == other[j - 2] &&
          name[i - 2] == other[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[other.size()];
}

std::string_view NearestName(std::string_view name,
                             std::span<const std::string_view> known,
                             int most) {
  std::string_view nearest;
  int nearest_distance = most + 1;
  bool is_tied = false;
  for (const std::string_view candidate : known) {
    const int distance = EditDistance(name, candidate);
    if (distance == 0) return {};
    if (distance < nearest_distance) {
      nearest = candidate;
      nearest_distance = distance;
      is_tied = false;
    } else if (distance == nearest_distance) {
      is_tied = true;
    }
  }
  return is_tied || nearest_distance > most ? std::string_view() : nearest;
}

}  // namespace text
