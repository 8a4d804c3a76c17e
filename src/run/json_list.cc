#include "run/json_list.h"

#include <cstdio>

#include "callerlog/logon_record.h"
#include "console/cp437.h"

namespace run {
namespace {

// A JSON string of the board's bytes: each byte as its code page 437 glyph
// in UTF-8, but the control bytes below 20h, which have glyphs on a PC
// screen yet mean nothing in a name, escaped.  (A list field has none: they
// are masked as the display file has them; the node number and the board's
// texts may.)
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

void AppendKey(std::string_view key, std::string* json) {
  AppendString(key, json);
  json->append(": ");
}

// A list field as the display file has it, less its trailing spaces.
void AppendField(std::string_view key, std::string_view bytes,
                 std::string* json) {
  AppendKey(key, json);
  AppendString(callerlog::CutTrailingSpaces(callerlog::MaskControlBytes(bytes)),
               json);
}

void AppendCaller(const callerlog::ListEntry& entry, std::string* json) {
  const callerlog::CallerFields& caller = entry.caller;
  AppendField("name", caller.name, json);
  json->append(", ");
  AppendField("time", caller.time, json);
  json->append(", ");
  AppendField("place", caller.place, json);
  json->append(", ");
  AppendField("speed", caller.speed, json);
  json->append(", ");
  AppendKey("bps", json);
  json->append(caller.bps ? std::to_string(*caller.bps) : "null");
  json->append(", ");
  AppendKey("mnp", json);
  json->append(caller.is_error_corrected ? "true" : "false");
  json->append(", \"dropped\": false");
}

void AppendDrop(const callerlog::ListEntry& entry, std::string* json) {
  AppendField("name", entry.dropped_name, json);
  json->append(
      ", \"time\": null, \"place\": null, \"speed\": null, \"bps\": null, "
      "\"mnp\": null, \"dropped\": true");
}

}  // namespace

std::string Iso8601Utc(std::int64_t seconds) {
  // Days to a civil date in the proleptic Gregorian calendar, counted in
  // eras of 400 years from 0000-03-01, so that leap days fall at the end
  // of each year counted.
  const std::int64_t days =
      seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t second_of_day = seconds - days * 86400;
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 +
                                    day_of_era / 36524 - day_of_era / 146096) /
                                   365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const std::int64_t month =
      month_index < 10 ? month_index + 3 : month_index - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];  // room for any 64-bit year, which the compiler asks for
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day),
                static_cast<long long>(second_of_day / 3600),
                static_cast<long long>(second_of_day / 60 % 60),
                static_cast<long long>(second_of_day % 60));
  return text;
}

std::string ComposeJsonList(std::string_view node_number,
                            const callerlog::CallerList& list,
                            const BoardTexts& texts, std::int64_t generated) {
  std::string json = "{\"version\": ";
  json.append(std::to_string(kJsonVersion)).append(", ");
  AppendKey("node", &json);
  AppendString(node_number, &json);
  json.append(", \"generated\": \"").append(Iso8601Utc(generated)).append("\"");
  json.append(", \"board\": {");
  AppendKey("credit", &json);
  AppendString(texts.file_credit, &json);
  json.append(", ");
  AppendKey("contact", &json);
  AppendString(texts.file_contact, &json);
  json.push_back('}');
  json.append(", \"callers\": [");
  for (const callerlog::ListEntry& entry : list.entries) {
    if (&entry != &list.entries.front()) json.append(", ");
    json.push_back('{');
    if (entry.is_dropped_carrier) {
      AppendDrop(entry, &json);
    } else {
      AppendCaller(entry, &json);
    }
    json.push_back('}');
  }
  json.append("]}\n");
  return json;
}

}  // namespace run
