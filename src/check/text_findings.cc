#include "check/text_findings.h"

#include <string_view>

#include "check/settings_findings.h"
#include "run/board_texts.h"

namespace check {

void DescribeBoardTexts(const run::Settings& settings, Findings* findings) {
  // What each text is, in the words of a sysop who sees it.
  constexpr std::string_view kPlaces[] = {
      "the display file's credit line", "the display file's contact line",
      "the console's credit line", "the console's contact line"};
  const auto chosen_texts = run::ChooseBoardTexts(settings);
  for (std::size_t i = 0; i < chosen_texts.size(); ++i) {
    const run::ChosenText& chosen = chosen_texts[i];
    ReportText line;
    line.Append("board text ");
    line.Append(chosen.variable);
    line.Append(": \"");
    line.AppendEscaped(chosen.text);
    line.Append("\" ");
    AppendOrigin(settings, chosen.variable, &line);
    if (chosen.is_placeholder) {
      line.Append(": ");
      line.Append(kPlaces[i]);
      line.Append(" is the built-in placeholder; set ");
      line.Append(chosen.variable);
      line.Append(" in ");
      line.AppendEscaped(settings.path());
    }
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
