#include "run/settings_file.h"

#include <string>
#include <string_view>

#include "run/report_text.h"

namespace run {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A byte that no line may hold: a control byte but a tab and ESC.  A CR
// that ends a line is its line end, and never looked at here.
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\x1b') || byte == 0x7f;
}

bool IsNameByte(char c, bool is_first) {
  return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (!is_first && c >= '0' && c <= '9');
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  SettingsParse Parse() {
    SettingsParse parse;
    while (at_ < text_.size()) {
      SkipBlanks();
      if (IsAtLineEnd()) {
        SkipLineEnd();
        continue;
      }
      if (Byte() == '#' || Byte() == ';') {
        while (!IsAtLineEnd()) ++at_;
        SkipLineEnd();
        continue;
      }
      SettingLine setting;
      setting.line_number = line_;
      if (!ReadName(&setting.name) || !ReadValue(&setting.value)) {
        parse.refused_line = line_;
        parse.why = why_.view();
        return parse;
      }
      parse.settings.push_back(std::move(setting));
    }
    return parse;
  }

 private:
  char Byte(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  bool IsAtEnd() const { return at_ >= text_.size(); }
  bool IsAtLineEnd() const {
    return IsAtEnd() || Byte() == '\n' || (Byte() == '\r' && Byte(1) == '\n');
  }
  void SkipLineEnd() {
    if (IsAtEnd()) return;
    at_ += Byte() == '\r' ? 2 : 1;
    ++line_;
  }
  void SkipBlanks() {
    while (!IsAtEnd() && IsBlank(Byte())) ++at_;
  }

  bool Refuse(std::string_view why) {
    why_.Append(why);
    return false;
  }
  bool RefuseControlByte() {
    constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(Byte());
    const char hex[] = {kHex[byte >> 4], kHex[byte & 15], '\0'};
    why_.Append("holds a control byte (hex ");
    why_.Append(hex);
    why_.Append("), which no setting may hold");
    return false;
  }

  bool ReadName(std::string* name) {
    const std::size_t start = at_;
    while (!IsAtLineEnd() && Byte() != '=') ++at_;
    if (IsAtLineEnd()) {
      return Refuse("no \"=\" after the name: a setting is NAME=VALUE");
    }
    std::string_view given = text_.substr(start, at_ - start);
    while (!given.empty() && IsBlank(given.back())) given.remove_suffix(1);
    bool is_name = !given.empty();
    for (std::size_t i = 0; i < given.size() && is_name; ++i) {
      is_name = IsNameByte(given[i], i == 0);
    }
    if (!is_name) {
      why_.Append("\"");
      why_.AppendEscaped(given);
      why_.Append(
          "\" is no name: a name is letters, digits and _, not beginning "
          "with a digit");
      if (given.starts_with("export ")) why_.Append(" (and takes no export)");
      return false;
    }
    *name = given;
    ++at_;  // the "="
    return true;
  }

  bool ReadValue(std::string* value) {
    SkipBlanks();
    if (Byte() == '"' || Byte() == '\'') {
      if (!ReadQuoted(value)) return false;
      SkipBlanks();
      if (!IsAtLineEnd()) {
        return Refuse(
            "text follows the closing quote: a quoted value ends its line");
      }
    } else if (!ReadUnquoted(value)) {
      return false;
    }
    SkipLineEnd();
    return true;
  }

  bool ReadQuoted(std::string* value) {
    const char quote = Byte();
    ++at_;
    for (;;) {
      if (IsAtLineEnd()) {
        return Refuse(quote == '"'
                          ? "the double quote is not closed on its line"
                          : "the single quote is not closed on its line");
      }
      const char c = Byte();
      if (c == quote) {
        ++at_;
        return true;
      }
      if (quote == '"' && c == '\\') {
        const char next = Byte(1);
        if (next == '\n') {  // joins the next line
          at_ += 2;
          ++line_;
          continue;
        }
        if (next == '"' || next == '\\' || next == '`' || next == '$') {
          value->push_back(next);
          at_ += 2;
          continue;
        }
        // Any other backslash is kept, and the byte after it read as such.
      }
      if (IsControl(c)) return RefuseControlByte();
      value->push_back(c);
      ++at_;
    }
  }

  bool ReadUnquoted(std::string* value) {
    // The length without the blanks at the end, which are dropped; a blank
    // after a backslash is the value's own.
    std::size_t kept = 0;
    while (!IsAtLineEnd()) {
      if (Byte() == '\\') {
        ++at_;
        if (IsAtEnd()) break;
        if (Byte() == '\n') {  // joins the next line
          ++at_;
          ++line_;
          continue;
        }
        if (IsControl(Byte())) return RefuseControlByte();
        value->push_back(Byte());
        ++at_;
        kept = value->size();
        continue;
      }
      if (IsControl(Byte())) return RefuseControlByte();
      value->push_back(Byte());
      if (!IsBlank(Byte())) kept = value->size();
      ++at_;
    }
    value->resize(kept);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  ReportText why_;
};

}  // namespace

SettingsParse ParseSettingsFile(std::string_view text) {
  return Parser(text).Parse();
}

}  // namespace run
