#include "run/json_list.h"

#include "callerlog/logon_record.h"
#include "console/cp437.h"

namespace run {
namespace {

// The columns of a caller line, counted from 0: name, time, place, speed.
struct Column {
  std::string_view key;
  std::size_t start;
  std::size_t length;
};
constexpr Column kColumns[] = {
    {"name", 0, 25},
    {"time", 25, 8},
    {"place", 36, 24},
    {"speed", 60, std::string_view::npos},
};

// A JSON string of the board's bytes: each byte as its code page 437 glyph
// in UTF-8, but the control bytes below 20h, which have glyphs on a PC
// screen yet mean nothing in a name, escaped.
void AppendString(std::string_view bytes, std::string* json) {
  constexpr char kHex[] = "0123456789abcdef";
  json->push_back('"');
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json->push_back('\\');
      json->push_back(c);
    } else if (byte < 0x20) {
      json->append("\\u00");
      json->push_back(kHex[byte >> 4]);
      json->push_back(kHex[byte & 15]);
    } else {
      json->append(console::Glyph(byte, true));
    }
  }
  json->push_back('"');
}

void AppendField(std::string_view key, std::string_view bytes,
                 std::string* json) {
  AppendString(key, json);
  json->append(": ");
  AppendString(callerlog::CutTrailingSpaces(bytes), json);
}

}  // namespace

std::string ComposeJsonList(std::string_view node_number,
                            std::span<const callerlog::ListLine> lines) {
  std::string json = "{";
  AppendField("node", node_number, &json);
  json.append(", \"callers\": [");
  for (const callerlog::ListLine& line : lines) {
    if (&line != &lines.front()) json.append(", ");
    json.push_back('{');
    if (line.is_dropped_carrier) {
      AppendField("name", line.dropped_name, &json);
      json.append(", \"dropped\": true");
    } else {
      const std::string_view text = line.text;
      for (const Column& column : kColumns) {
        if (&column != kColumns) json.append(", ");
        AppendField(column.key,
                    column.start < text.size()
                        ? text.substr(column.start, column.length)
                        : std::string_view(),
                    &json);
      }
    }
    json.push_back('}');
  }
  json.append("]}\n");
  return json;
}

}  // namespace run
