// Template text copied into the page with its variables ("$" and a name of
// upper-case letters and digits) expanded; names that are no variable bring
// in fragment files from the template folder.
#ifndef VELLUMIX_PAGE_TEMPLATE_COPY_H_
#define VELLUMIX_PAGE_TEMPLATE_COPY_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"
#include "station/records.h"

namespace vellumix {

// Fragments open at once; a name met at this depth expands to nothing, so a
// fragment that names itself ends.
constexpr int kFragmentDepthLimit = 14;

// What the variables of a page write, all of it read before the copy.
struct PageValues {
  const StationProfile& profile;
  const DateStamp& stamp;
  const MessageHeader& header;  // as read, its subject without the trigger's mark
  std::string template_name;
};

// A page being written: what feeds it, where it goes, and the copy's own
// working state.
struct PageWriter {
  const Station& station;
  const PageValues& values;
  platform::InputStream& body;  // the message, standing at its body
  platform::OutputStream& out;
  bool newline = false;    // NEWLINE
  bool paragraph = true;   // PARAGRAPH
  // Set when a stream feeding the page failed: such a page never replaces
  // the message.
  bool failed = false;
  // Fragment files open at once, and fragments brought in so far.
  int fragment_depth = 0;
  int fragment_expansions = 0;
  // Where the run records what it read (the template, each fragment with
  // the line that brought it in, the profile values printed) and decided;
  // nowhere in a real run.
  Explanations* explain = nullptr;
  // The file being copied, as the operator names it, and its line.
  std::string source = {};
  int source_line = 1;
  // Whether the message text has been brought in ($TEXT or $DATA).
  bool text_brought = false;
};

// Whether a name is one of the variables; any other names a fragment.
bool IsVariable(std::string_view name);
// Every variable's name, for vellumix-check to name the one meant.
std::vector<std::string_view> VariableNames();

// Every name after a "$" in `in`, read as CopyTemplateText reads it, with
// the line it stands on (from 1), and whether a "$" ended it: that one goes
// into the page as it stands, and starts no name.
using TemplateNameSeen = std::function<void(std::string_view name, int line, bool ended_by_dollar)>;
void ScanTemplateNames(platform::InputStream& in, const TemplateNameSeen& seen);

// Copies `in` from where it stands to its end into the page; `in` is the
// file page.source names, standing at page.source_line.
void CopyTemplateText(PageWriter& page, platform::InputStream& in);

// Writes the expansion of one name into the page.
void ExpandVariable(PageWriter& page, std::string_view name);

void WriteMarkerComment(PageWriter& page);
// The template named by a marker comment that starts `line`, as
// WriteMarkerComment writes it; nullopt for any other line.
std::optional<std::string> MarkerCommentTemplate(std::string_view line);

// Copies the rest of the message body into the page unchanged.
void CopyMessageData(PageWriter& page);

}  // namespace vellumix

#endif  // VELLUMIX_PAGE_TEMPLATE_COPY_H_
