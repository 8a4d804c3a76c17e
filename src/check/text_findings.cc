#include "check/text_findings.h"

#include "run/board_texts.h"

namespace check {

void DescribeBoardTexts(const platform::Environment& environment,
                        Findings* findings) {
  for (const run::ChosenText& chosen : run::ChooseBoardTexts(environment)) {
    ReportText line;
    line.Append("board text ");
    line.Append(chosen.variable);
    line.Append(": \"");
    line.AppendEscaped(chosen.text);
    line.Append(chosen.is_from_environment ? "\" (from the environment)"
                                           : "\" (built in)");
    findings->Add(line);
  }
}

void DescribeHiddenCallers(const run::CommandLine& command_line,
                           Findings* findings) {
  for (std::size_t i = 0; i < command_line.hidden_names.size(); ++i) {
    ReportText line;
    line.Append("hidden caller: \"");
    line.AppendEscaped(command_line.hidden_names[i]);
    line.Append(i < command_line.hidden_by_setting ? "\" (TOLV_HIDE)"
                                                   : "\" (--hide)");
    findings->Add(line);
  }
}

}  // namespace check
