#include "check/name_findings.h"

#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace check {
namespace {

// The TOLV_DRIVE_<L> variable a name that begins with a drive letter goes
// through; empty for any other name.
std::string DriveVariable(std::string_view given) {
  // The length is tested before the bytes are read, so an empty or one-byte name simply counts as
  // having no drive.
  if (given.size() < 2 || !platform::IsAsciiLetter(given[0]) ||
      given[1] != ':') {
    return {};
  }
  // Upper case lets both spellings share one variable: c:\LOG and C:\LOG both give TOLV_DRIVE_C.
  return std::string("TOLV_DRIVE_") + platform::UpperAscii(given[0]);
}

}  // namespace

void DescribeName(FileRole role, int item, const text::FileName& name,
                  const CheckContext& context, Findings* findings) {
  ReportText line;
  line.Append(FileRoleName(role));
  if (item != 0) {
    line.Append(" (item ");
    line.AppendNumber(item);
    line.Append(")");
  }
  line.Append(": \"");
  line.AppendEscaped(name.given);
  line.Append("\"");
  if (name.name_refusal == ErrorNumber::kBadFileName) {
    line.Append(
        " is no file name (empty, or with *, ? or a zero byte): opening it "
        "fails with ");
    AppendError(name.name_refusal, &line);
    findings->Add(line);
    return;
  }
  if (name.name_refusal != ErrorNumber::kNone) {
    line.Append(" begins with a DOS device name: opening it fails with ");
    AppendError(name.name_refusal, &line);
    findings->Add(line);
    return;
  }
  const platform::HostPath& host = name.host;
  line.Append(" comes to ");
  if (host.path.empty()) {
    line.Append("no path");
  } else {
    AppendPath(host.path, context.working_directory, &line);
  }
  if (const std::string variable = DriveVariable(name.given);
      !variable.empty()) {
    const char* value = context.environment.Get(variable.c_str());
    if (!host.refusal_detail.empty()) {
      line.Append(": ");
      line.AppendEscaped(host.refusal_detail);
      if (value != nullptr && value[0] != '\0') {
        line.Append(" (\"");
        line.AppendEscaped(value);
        line.Append("\")");
      }
    } else if (value != nullptr) {
      line.Append(" through ");
      line.Append(variable);
      line.Append("=");
      line.AppendEscaped(value);
    }
  }
  if (host.refusal == ErrorNumber::kPathNotFound) {
    line.Append(", but a directory on the way does not exist");
  }
  if (host.refusal != ErrorNumber::kNone) {
    line.Append(": opening it fails with ");
    AppendError(host.refusal, &line);
  }
  findings->Add(line);
}

}  // namespace check
