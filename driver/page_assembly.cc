#include "driver/page_assembly.h"

#include <algorithm>
#include <cstdio>

#include "page/template_copy.h"
#include "platform/platform.h"

namespace vellumix {
namespace {

constexpr std::size_t kTemplateNameLimit = 14;

// From the template for the next second upward, each of the sixty once.
void ChooseBlankTemplate(RunState& state) {
  int second = static_cast<int>(BreakDownClock(state.ClockReading).second);
  for (int tried = 0; tried < kBlankTemplates; ++tried) {
    second = (second + 1) % kBlankTemplates;
    state.Settings.TemplatePath = BlankTemplatePath(state, second);
    if (platform::Exists(state.Settings.TemplatePath)) return;
  }
  EndRun();
}

void WriteHeaderLines(RunState& state) {
  MessageHeader& h = state.Header;
  platform::OutputStream& page = *state.PageFile;
  for (const std::string* field : {&h.TYPE, &h.TO, &h.ADDRESS}) {
    page.Write(*field);
    page.Put('\n');
  }
  page.Write(h.SUBJECT);
  page.Write(state.Settings.TRIGGER ? " ^.htm\n" : "\n");
  std::reverse(h.MID.begin(), h.MID.end());
  page.Write(h.MID);
  page.Put('\n');
  h.TYPE = (!h.TYPE.empty() && h.TYPE.front() == 'B') ? "Bulletin" : "Personal";
}

}  // namespace

std::string BlankTemplatePath(const RunState& state, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "template\\blank%02d.htm", number);
  return HomePath(state, name);
}

platform::InputStream OpenTemplate(RunState& state) {
  if (!state.Settings.TemplateChosen) ChooseBlankTemplate(state);
  platform::InputStream template_stream = platform::InputStream::Open(state.Settings.TemplatePath);
  if (!template_stream.is_open()) EndRun();
  state.TemplateName = std::string(LastPathElement(state.Settings.TemplatePath).substr(0, kTemplateNameLimit));
  return template_stream;
}

void WritePageText(RunState& state, platform::InputStream& template_stream, platform::OutputStream& out) {
  state.PageFile = &out;
  WriteHeaderLines(state);
  CopyTemplateText(state, template_stream);
  if (state.MessageStream.Failed() || template_stream.Failed()) state.PageFailed = true;
  state.MessageStream.Close();
  template_stream.Close();
  state.PageFile = nullptr;
}

void AssemblePage(RunState& state) {
  platform::InputStream template_stream = OpenTemplate(state);
  // Each run writes its page under a name of its own.
  state.Page = platform::PendingFile::CreateIn(HomePath(state, "mail\\"));
  if (!state.Page.is_open()) EndRun();
  WritePageText(state, template_stream, state.Page.out());
  // A page that is not whole on the disk never replaces the message; it
  // removes itself as the run ends.
  if (!state.Page.Finish() || state.PageFailed) EndRun();
}

void ReplaceMessage(RunState& state) {
  if (!state.Page.CommitReplacing(state.MessagePath)) EndRun();
}

}  // namespace vellumix
