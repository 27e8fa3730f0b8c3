#include "driver/page_assembly.h"

#include "page/template_copy.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix {
namespace {

// The lines a message file opens with. The page keeps the type as read and
// carries the identifier reversed, so that it goes out as a new message.
void WriteHeaderLines(platform::OutputStream& page, const MessageHeader& h, bool trigger) {
  for (const std::string* field : {&h.TYPE, &h.TO, &h.ADDRESS}) {
    page.Write(*field);
    page.Put('\n');
  }
  page.Write(h.SUBJECT);
  page.Write(trigger ? " ^.htm\n" : "\n");
  page.Write(ReversedMid(h));
  page.Put('\n');
}

// The first blank template that exists, counting up from the one for the
// second after `second`, each of the sixty once.
std::optional<std::string> FindBlankTemplate(const Station& station, int second) {
  for (int tried = 0; tried < kBlankTemplates; ++tried) {
    second = (second + 1) % kBlankTemplates;
    std::string path = BlankTemplatePath(station, second);
    if (platform::Exists(path)) return path;
  }
  return std::nullopt;
}

std::string ChooseTemplate(RunState& state) {
  const ConverterSettings& settings = state.inputs.Settings;
  const std::string shown_folder = ShownPath(state.station, TemplateFolder(state.station));
  if (settings.TemplateChosen) {
    Explain(state.explain, ShownPath(state.station, settings.TemplatePath), 0, "the template, as TEMPLATE names it");
    return settings.TemplatePath;
  }
  const int second = BreakDownClock(state.inputs.ClockReading).second;
  std::optional<std::string> blank = FindBlankTemplate(state.station, second);
  if (!blank)
    EndRun(Outcome::kNoTemplate, shown_folder, "no blank template exists: the message goes out unconverted");
  Explain(state.explain, ShownPath(state.station, *blank), 0,
          "the template: the first blank one from the next second of the clock (" + state.inputs.Stamp.SS + ")");
  return *blank;
}

// Chooses the template (a blank one for the clock when none is named) and
// opens it, setting `path`. The run ends when there is none, or when it is
// saved as UTF-16 and holds a character Windows-1252 lacks.
platform::InputStream OpenTemplate(RunState& state, std::string& path) {
  path = ChooseTemplate(state);
  HostTextFile file = OpenHostText(path);
  if (!file.stream.is_open())
    EndRun(Outcome::kNoTemplate, ShownPath(state.station, path),
           "the template cannot be opened: the message goes out unconverted");
  if (file.misfit)
    EndRun(Outcome::kNoTemplate, ShownPath(state.station, path),
           file.misfit->Why() + ": the message goes out unconverted", file.misfit->line);
  return std::move(file.stream);
}

// Writes the page's text into `out`: the header lines, then the template
// with its variables; closes the message and the template. False when a
// stream feeding the page failed. A run's page and a forecast's are
// written by this one piece of code.
bool WritePageText(const Station& station, const RunInputs& inputs, Message& message,
                   const std::string& template_name, platform::InputStream& template_stream,
                   platform::OutputStream& out) {
  const ConverterSettings& settings = inputs.Settings;
  WriteHeaderLines(out, message.Header, settings.TRIGGER);
  PageValues values{inputs.Profile, inputs.Stamp, message.Header, template_name};
  PageWriter page{station, values, message.MessageStream, out, settings.NEWLINE, settings.PARAGRAPH};
  CopyTemplateText(page, template_stream);
  const bool whole = !page.failed && !message.MessageStream.Failed() && !template_stream.Failed();
  message.MessageStream.Close();
  template_stream.Close();
  return whole;
}

[[noreturn]] void PageCannotBeCreated(const Station& station) {
  EndRun(Outcome::kPageNotWhole, ShownPath(station, MailWaitingFolder(station)),
         "the page cannot be created here: the message goes out unconverted");
}

}  // namespace

AssembledPage AssemblePage(RunState& state) {
  std::string template_path;
  platform::InputStream template_stream = OpenTemplate(state, template_path);
  AssembledPage page;
  page.TemplateName = std::string(platform::LastPathElement(template_path).substr(0, kTemplateNameLimit));
  const std::string message_file = ShownPath(state.station, state.message.MessagePath);
  bool whole = false;
  const std::string waiting = MailWaitingFolder(state.station);
  if (state.forecast) {
    // The run makes its page in mail\: without the folder it makes none.
    if (!platform::IsFolder(waiting)) PageCannotBeCreated(state.station);
    platform::OutputStream out = platform::OutputStream::IntoText(page.text);
    whole = WritePageText(state.station, state.inputs, state.message, page.TemplateName, template_stream, out);
    whole = out.Close() && whole;
  } else {
    // Each run writes its page under a name of its own.
    page.file = platform::PendingFile::CreateIn(waiting);
    if (!page.file.is_open()) PageCannotBeCreated(state.station);
    whole = WritePageText(state.station, state.inputs, state.message, page.TemplateName, template_stream,
                          page.file.out());
    // A page that is not whole on the disk never replaces the message; it
    // removes itself as the run ends.
    whole = page.file.Finish() && whole;
  }
  if (!whole)
    EndRun(Outcome::kPageNotWhole, message_file, "the page could not be made whole: the message goes out unconverted");
  return page;
}

void ReplaceMessage(RunState& state, AssembledPage& page) {
  const std::string message_file = ShownPath(state.station, state.message.MessagePath);
  if (state.forecast) {
    state.forecast_page = std::move(page.text);
  } else if (!page.file.CommitReplacing(state.message.MessagePath)) {
    EndRun(Outcome::kPageNotWhole, message_file,
           "the page could not be put in place of the message: the message goes out unconverted");
  }
  Explain(state.explain, message_file, 0,
          "the page replaces the message; its subject: \"" + state.message.Header.SUBJECT +
              (state.inputs.Settings.TRIGGER ? " ^.htm" : "") + "\"");
}

}  // namespace vellumix
