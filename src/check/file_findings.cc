#include "check/file_findings.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "callerlog/caller_log.h"
#include "platform/file_probes.h"
#include "run/display_file.h"
#include "run/json_file.h"
#include "text/line_end_scan.h"

namespace check {
namespace {

constexpr std::int64_t kRecordSize = callerlog::kRecordSize;

// What the bytes of the header tell that a run stops at (line feeds that
// join lines are a likely mistake, which the table of them tells).
void DescribeLineEnds(FileRole role, const text::LineEndScan& scan,
                      Findings* findings) {
  if (role == FileRole::kHeader && scan.ends_in_spaces()) {
    ReportText line;
    BeginLine(role, &line);
    line.Append(
        "spaces follow its last line end: a run copying it fails with ");
    AppendError(ErrorNumber::kNoDataLeft, &line);
    line.Append("; remove them");
    findings->Add(line);
  }
}

void DescribeLength(std::int64_t length, ReportText* line) {
  if (length == 0) {
    line->Append(": empty, no records");
    return;
  }
  char digits[24];
  const auto append = [&](std::int64_t number) {
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line->Append(
        std::string_view(digits, static_cast<std::size_t>(end - digits)));
  };
  line->Append(": ");
  append(length);
  line->Append(" bytes, ");
  append(length / kRecordSize);
  line->Append(length / kRecordSize == 1 ? " record" : " records");
  if (length % kRecordSize != 0) {
    line->Append(" and ");
    append(length % kRecordSize);
    line->Append(
        " bytes: not a whole number of 64-byte records; the last is a part "
        "record (a record the board is writing, or a log cut short), which "
        "a run ");
    line->Append(callerlog::LastRecordOf(length) > length / kRecordSize
                     ? "examines first"
                     : "passes over");
    line->Append(" once it stops growing");
  }
}

// A file the run reads: the configuration, the caller log or the header.
void DescribeInput(FileRole role, const platform::HostPath& host,
                   const CheckContext& context, Findings* findings) {
  ReportText line;
  BeginLine(role, &line);
  if (IsPipeOrDevice(host)) {
    line.Append("is a pipe or a device: not read by the check");
    if (role == FileRole::kCallerLog) {
      line.Append(" (a run finds no records in it)");
    }
    findings->Add(line);
    return;
  }
  // A missing log is a likely mistake, which the table of them tells.
  if (!host.exists && role == FileRole::kCallerLog) return;
  if (context.opener == nullptr) return;  // the summary tells why
  std::unique_ptr<platform::InputFile> file;
  const platform::Refusal refusal =
      context.opener->OpenInput(host, false, &file);
  if (refusal.is_refused()) {
    line.Append(!host.exists        ? "does not exist: opening it fails with "
                : host.is_directory ? "is a directory: opening it fails with "
                                    : "exists, but opening it fails with ");
    AppendError(refusal.number, &line);
    findings->Add(line);
    return;
  }
  line.Append("exists and can be read");
  text::LineEndScan scan;
  ErrorNumber read_refusal = ErrorNumber::kNone;
  if (role == FileRole::kCallerLog) {
    DescribeLength(file->facts().length, &line);
  } else {
    read_refusal = ScanFile(*file, &scan);
  }
  file->Close();
  if (read_refusal != ErrorNumber::kNone) {
    line.Append(", but reading it fails with ");
    AppendError(read_refusal, &line);
  }
  findings->Add(line);
  if (role != FileRole::kCallerLog) DescribeLineEnds(role, scan, findings);
}

// A file the run replaces: the display file, or --json's; what a run finds
// there and would do, by the plan a run decides.
void DescribeOutput(FileRole role, const platform::HostPath& host,
                    const CheckContext& context, ReportText* line) {
  const bool is_display = role == FileRole::kDisplayFile;
  if (IsPipeOrDevice(host)) {
    line->Append("is a pipe or a device: not written by the check");
    if (is_display) {
      line->Append("; a run refuses a pipe that nothing reads, with ");
      AppendError(ErrorNumber::kNoSuchDevice, line);
    }
    return;
  }
  if (context.opener == nullptr) {
    line->Append("not looked at, as a run goes no further (see the summary)");
    return;
  }
  platform::FileProbes& probes = context.opener->probes();
  platform::ReplaceFinding finding;
  const platform::Refusal refusal = probes.PlanReplacement(
      host,
      is_display ? platform::ReplacedUse::kDisplayFile
                 : platform::ReplacedUse::kJsonList,
      is_display ? run::kDisplayListTest : run::kJsonListTest, &finding);
  if (refusal.is_refused()) {
    line->Append(host.is_directory ? "is a directory: opening it fails with "
                 : !host.exists ? "does not exist, and creating it fails with "
                 : is_display ? "exists, but opening it for writing fails with "
                              : "exists, but replacing it fails with ");
    AppendError(refusal.number, line);
    return;
  }
  using Action = platform::ReplacePlan::Action;
  const platform::ReplacePlan& plan = finding.plan;
  switch (plan.action) {
    case Action::kMake: {
      const platform::Refusal creating = probes.MayCreate(host);
      if (!creating.is_refused()) {
        line->Append("does not exist: a run creates it");
      } else {
        line->Append("does not exist, and creating it fails with ");
        AppendError(creating.number, line);
      }
      return;
    }
    case Action::kRename:
      line->Append(is_display ? "exists and can be written"
                              : "exists and can be replaced");
      return;
    case Action::kInPlace:
      line->Append(is_display ? "exists and can be written"
                              : "exists and can be replaced");
      line->Append(", but in place, as ");
      line->Append(platform::WhyWords(plan.why));
      line->Append(
          ": a reader that takes no lock may see the new list's start with "
          "the old one's end while a run writes it");
      return;
    case Action::kDevice:
      line->Append("is a pipe or a device: not written by the check");
      return;
    case Action::kRefuse:
      break;
  }
  using Why = platform::ReplacePlan::Why;
  if (!finding.found.exists) {
    line->Append("does not exist, and creating it fails with ");
    AppendError(ErrorNumber::kAccessRefused, line);
  } else if (plan.why == Why::kReadOnly || plan.why == Why::kMayNotWrite) {
    line->Append(is_display ? "exists, but opening it for writing fails with "
                            : "exists, but replacing it fails with ");
    AppendError(ErrorNumber::kAccessRefused, line);
  } else {
    line->Append("exists, but a run refuses to replace it: ");
    line->AppendEscaped(
        plan.why == Why::kSomethingElse
            ? run::SomethingElseWords(
                  finding.start, finding.found.length,
                  is_display ? "a list of callers" : "a JSON list of callers",
                  "a run replaces only a list")
            : std::string(platform::WhyWords(plan.why)));
  }
}

// Another node's run holds the display file for about a millisecond while
// it writes it; one that holds it now is most likely that, and a run waits
// for it and goes on.  So it is no failure nor a likely mistake: the
// check's status stays as the rest makes it, and a sysop who sees the line
// again and again knows that something keeps the file, which a run then
// gives up on with error 70.
void DescribeHold(const platform::HostPath& host, const CheckContext& context,
                  Findings* findings) {
  if (!host.exists || !host.is_disk_file || context.opener == nullptr) return;
  bool is_held = false;
  if (context.opener->probes().IsHeld(host, &is_held) != ErrorNumber::kNone ||
      !is_held) {
    return;  // a refusal: the line before has said what opening it meets
  }
  ReportText line;
  line.Append(
      "display file: held by another run now: a run would wait up "
      "to ");
  line.AppendNumber(platform::kLongestWait.count());
  line.Append(" s for it");
  findings->Add(line);
}

}  // namespace

void DescribeFile(FileRole role, const text::FileName& name,
                  const CheckContext& context, Findings* findings) {
  if (name.name_refusal != ErrorNumber::kNone ||
      name.host.refusal != ErrorNumber::kNone) {
    return;
  }
  if (role != FileRole::kDisplayFile) {
    DescribeInput(role, name.host, context, findings);
    return;
  }
  ReportText line;
  BeginLine(role, &line);
  DescribeOutput(role, name.host, context, &line);
  findings->Add(line);
  DescribeHold(name.host, context, findings);
}

void DescribeJsonFile(const text::FileName& name, const CheckContext& context,
                      Findings* findings) {
  ReportText line;
  line.Append("JSON list (--json): \"");
  line.AppendEscaped(name.given);
  line.Append("\" ");
  DescribeOutput(FileRole::kJsonList, name.host, context, &line);
  findings->Add(line);
}

}  // namespace check
