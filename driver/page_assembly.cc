#include "driver/page_assembly.h"

#include <unordered_set>

#include "library/reference_scanner.h"
#include "page/template_copy.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "station/host_text.h"

namespace vellumix {

// The folder is listed once instead of asked for each name; only a name
// the listing holds is asked for (where it cannot be listed, every name is).
std::optional<std::string> FindBlankTemplate(const Station& station, int second) {
  const auto listing = platform::ListFolder(TemplateFolder(station));
  std::unordered_set<std::string> listed;
  if (listing)
    for (const platform::FolderEntry& entry : *listing) listed.insert(platform::NameKey(entry.name));
  for (int tried = 0; tried < kBlankTemplates; ++tried) {
    second = (second + 1) % kBlankTemplates;
    std::string path = BlankTemplatePath(station, second);
    if (listing && !listed.contains(platform::NameKey(platform::LastPathElement(path)))) continue;
    if (platform::Exists(path)) return path;
  }
  return std::nullopt;
}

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

// The template the settings name, else a blank one for the second of the
// run's clock reading.
std::string ChooseTemplate(const Station& station, const RunInputs& inputs, Explanations* explain) {
  const ConverterSettings& settings = inputs.settings;
  const std::string shown_folder = ShownPath(station, TemplateFolder(station));
  if (!settings.template_path.empty()) {
    Explain(explain, ShownPath(station, settings.template_path), 0, "the template, as TEMPLATE names it");
    return settings.template_path;
  }
  const int second = BreakDownClock(inputs.clock_reading).second;
  std::optional<std::string> blank = FindBlankTemplate(station, second);
  if (!blank)
    EndRun(Outcome::kNoTemplate, EndCause::kNoBlankTemplate, shown_folder, ": the message goes out unconverted");
  Explain(explain, ShownPath(station, *blank), 0,
          "the template: the first blank one from the next second of the clock (" + inputs.stamp.SS + ")");
  return *blank;
}

// The chosen template, open for its copy.
struct OpenedTemplate {
  std::string path;
  platform::InputStream stream;
};

// Chooses the template (a blank one for the clock when none is named) and
// opens it. The run ends when there is none, or when it is saved as UTF-16
// and holds a character Windows-1252 lacks.
OpenedTemplate OpenTemplate(const Station& station, const RunInputs& inputs, Explanations* explain) {
  std::string path = ChooseTemplate(station, inputs, explain);
  HostTextFile file = OpenHostText(path);
  if (!file.stream.is_open())
    EndRun(Outcome::kNoTemplate,
           inputs.settings.template_path.empty() ? EndCause::kBlankTemplateUnreadable
                                                 : EndCause::kTemplateCannotBeOpened,
           ShownPath(station, path),
           // A name found nowhere needs no system's words, which change
           // with the language of Windows.
           (file.stream.error().NotFound() ? std::string() : ": " + file.stream.error().words) +
               ": the message goes out unconverted");
  ExplainRead(explain, {ShownPath(station, path), 0, Taken::kWholeFile});
  if (file.misfit)
    EndRun(Outcome::kNoTemplate, EndCause::kUtf16Misfit, ShownPath(station, path),
           file.misfit->Rest() + ": the message goes out unconverted", file.misfit->line);
  return OpenedTemplate{std::move(path), std::move(file.stream)};
}

// Writes the page's text into `out`: the header lines, then the template
// with its variables; closes the message and the template. False when a
// stream feeding the page failed.
bool WritePageText(const Station& station, const RunInputs& inputs, Message& message,
                   const std::string& template_name, OpenedTemplate& opened, platform::OutputStream& out,
                   Explanations* explain) {
  const ConverterSettings& settings = inputs.settings;
  platform::InputStream& template_stream = opened.stream;
  WriteHeaderLines(out, message.header, settings.TRIGGER);
  PageValues values{inputs.profile, inputs.stamp, message.header, template_name};
  PageWriter page{station, values, message.stream, out, settings.NEWLINE, settings.PARAGRAPH};
  page.explain = explain;
  page.source = ShownPath(station, opened.path);
  CopyTemplateText(page, template_stream);
  if (!page.text_brought && explain != nullptr)
    explain->Attention(page.source, 0, std::string(kNoTextWhat) + ". What to do: " + std::string(kNoTextStep) + ".")
        .Is(FindingKind::kNoText);
  const bool whole = !page.failed && !message.stream.Failed() && !template_stream.Failed();
  message.stream.Close();
  template_stream.Close();
  return whole;
}

[[noreturn]] void PageCannotBeCreated(const Station& station, const platform::SystemError& error) {
  const std::string folder = ShownPath(station, MailWaitingFolder(station));
  if (error.NotFound())
    EndRun(Outcome::kPageNotWhole, FolderNotThere(MailWaitingFolder(station)), folder,
           ": the page cannot be made there, the message goes out unconverted");
  EndRun(Outcome::kPageNotWhole, folder,
         "the page cannot be created here: " + error.words + ": the message goes out unconverted");
}

// The system's words for the first stream that failed, as ": words"; empty
// where none did (a page held as text, or a fault of the text itself).
std::string WhyNotWhole(const Message& message, const platform::InputStream& template_stream,
                        const PageDraft& page) {
  const platform::SystemError page_error = page.error();
  for (const platform::SystemError* error : {&message.stream.error(), &template_stream.error(), &page_error})
    if (!error->words.empty()) return ": " + error->Describe();
  return {};
}

// Shows a stream's bytes to a watcher while it is in scope.
class WatchedOutput {
 public:
  WatchedOutput(platform::OutputStream& out, platform::ByteWatcher& watcher) : out_(out) { out_.Watch(&watcher); }
  ~WatchedOutput() { out_.Watch(nullptr); }
  WatchedOutput(const WatchedOutput&) = delete;
  WatchedOutput& operator=(const WatchedOutput&) = delete;

 private:
  platform::OutputStream& out_;
};

}  // namespace

AssembledPage AssemblePage(const Station& station, const RunInputs& inputs, Message& message, Effects& effects,
                           Explanations* explain) {
  OpenedTemplate opened = OpenTemplate(station, inputs, explain);
  AssembledPage page;
  page.template_name = std::string(platform::LastPathElement(opened.path).substr(0, kTemplateNameLimit));
  const std::string message_file = ShownPath(station, message.path);
  page.draft = effects.StartPage(station);
  if (!page.draft->is_open()) PageCannotBeCreated(station, page.draft->error());
  // The lines that may link to library files are found as the page goes
  // out, so that the count need not read the whole page back.
  ReferenceLineFinder references;
  WatchedOutput watched(page.draft->out(), references);
  bool whole = WritePageText(station, inputs, message, page.template_name, opened, page.draft->out(), explain);
  whole = page.draft->Finish().ok() && whole;
  page.first_reference_line = references.first_line();
  page.written = references.TakeKeptPage();
  if (!whole)
    EndRun(Outcome::kPageNotWhole, message_file,
           "the page could not be made whole" + WhyNotWhole(message, opened.stream, *page.draft) +
               ": the message goes out unconverted");
  return page;
}

void ReplaceMessage(const Station& station, const Message& message, const ConverterSettings& settings,
                    AssembledPage& page, Explanations* explain) {
  const std::string message_file = ShownPath(station, message.path);
  if (platform::Status replaced = page.draft->ReplaceMessage(message.path); !replaced) {
    // Sent or deleted while the page was made, most likely.
    if (replaced.error().NotFound())
      EndRun(Outcome::kPageNotWhole, EndCause::kMissing, message_file,
             ": the page could not be put in its place");
    EndRun(Outcome::kPageNotWhole, message_file,
           "the page could not be put in place of the message: " + replaced.error().words +
               ": the message goes out unconverted");
  }
  ExplainChange(explain, message_file, 0,
                "the page replaces the message; its subject: \"" + message.header.SUBJECT +
                    (settings.TRIGGER ? " ^.htm" : "") + "\"");
}

}  // namespace vellumix
