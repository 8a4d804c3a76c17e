#include "text/item_syntax.h"

#include <string>

#include "failure/run_error.h"
#include "text/text.h"

namespace text {

namespace {

constexpr int kNoByte = InputBuffer::kNoByte;
constexpr int kTab = 9;
constexpr int kLineFeed = 10;
constexpr int kReturn = 13;
constexpr int kEndOfData = 26;
constexpr int kSpace = 32;
constexpr int kQuote = 34;
constexpr int kComma = 44;

// The longest numeric item; the bytes after it begin the next item.
constexpr std::size_t kLongestNumber = 255;

// Spaces, tabs and line feeds, then one comma or one CR (with a line feed
// right after it).
void SkipSeparator(InputBuffer& input, Position where) {
  for (int c = input.Peek(where); c == kSpace || c == kTab || c == kLineFeed;
       c = input.Peek(where)) {
    input.Consume();
  }
  const int c = input.Peek(where);
  if (c == kComma) {
    input.Consume();
  } else if (c == kReturn) {
    input.Consume();
    if (input.Peek(where) == kLineFeed) input.Consume();
  }
}

// Starts an item: the spaces before it skipped; no data left is 62.
void BeginItem(InputBuffer& input, Position where) {
  input.BeginRead(where);
  while (input.Peek(where) == kSpace) input.Consume();
  const int c = input.Peek(where);
  if (c == kNoByte || c == kEndOfData) {
    RunError(ErrorNumber::kNoDataLeft, where);
  }
}

}  // namespace

std::string ReadItemFrom(InputBuffer& input, Position where) {
  BeginItem(input, where);
  std::string item;
  // Checked as each byte is taken, so that a file without separators can't
  // fill memory before it is refused.
  auto append = [&](int byte) {
    if (item.size() == static_cast<std::size_t>(MaxTextLength)) {
      RunError(ErrorNumber::kTextTooLong, where);
    }
    item.push_back(static_cast<char>(byte));
    input.Consume();
  };

  int c = input.Peek(where);
  if (c == kQuote) {
    input.Consume();
    for (c = input.Peek(where); c != kNoByte && c != kQuote;
         c = input.Peek(where)) {
      append(c);
    }
    // Without a closing quote the item simply ends with the data.
    if (c == kQuote) {
      input.Consume();
      SkipSeparator(input, where);
    }
    return item;
  }

  for (; c != kNoByte && c != kEndOfData; c = input.Peek(where)) {
    if (c == kComma) {
      input.Consume();
      break;
    }
    if (c == kReturn) {
      input.Consume();
      if (input.Peek(where) == kLineFeed) input.Consume();
      break;
    }
    if (c == kLineFeed || c == kTab) {
      input.Consume();
    } else {
      append(c);
    }
  }
  return item;
}

std::string ReadNumberTextFrom(InputBuffer& input, Position where) {
  BeginItem(input, where);
  std::string collected;
  for (int c = input.Peek(where); c != kNoByte && c != kEndOfData;
       c = input.Peek(where)) {
    if (collected.size() == kLongestNumber) {
      // A closing quote of a quoted number that long is dropped with it.
      if (c == kQuote) input.Consume();
      SkipSeparator(input, where);
      break;
    }
    if (c == kComma || c == kSpace || c == kReturn) {
      SkipSeparator(input, where);
      break;
    }
    if (c != kTab && c != kLineFeed) collected.push_back(static_cast<char>(c));
    input.Consume();
  }
  return collected;
}

bool IsAtEnd(InputBuffer& input, Position where) {
  input.BeginRead(where);
  const int c = input.Peek(where);
  return c == kNoByte || c == kEndOfData;
}

}  // namespace text
