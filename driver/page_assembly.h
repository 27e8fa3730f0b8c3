// The page: template choice, header lines, the template copied with its
// variables, and the page put in the place of the message.
#ifndef VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
#define VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "station/effects.h"
#include "platform/stream.h"
#include "station/outcome.h"
#include "station/records.h"

namespace vellumix {

// The longest template name a page and a report show.
constexpr std::size_t kTemplateNameLimit = 14;

// A template that brings in the message text nowhere, itself or through a
// fragment, and what the operator does about it.
constexpr std::string_view kNoTextWhat =
    "brings in no $TEXT or $DATA, nor does a fragment it brings in: its pages carry none of the message's text";
constexpr std::string_view kNoTextStep = "write $TEXT where the text belongs on the page";

// A page made for the message, waiting in mail\ until it replaces it.
struct AssembledPage {
  std::string template_name;
  std::unique_ptr<PageDraft> draft;
  // Where the first line of the page that may link to a library file
  // begins; none when no line may.
  std::optional<std::uint64_t> first_reference_line;
  // A short page's bytes as written, which its library uses are counted
  // in; none for a longer page, read back from the first line that counts.
  std::optional<std::string> written;
};

// The first blank template that exists, counting up from the one for the
// second after `second`, each of the sixty once: the one a page takes when
// the settings name none.
std::optional<std::string> FindBlankTemplate(const Station& station, int second);

// Chooses the template and writes the page whole, flushed to the disk;
// closes the message and the template. The run ends, the message untouched,
// when a file cannot be opened or the page could not be written whole.
AssembledPage AssemblePage(const Station& station, const RunInputs& inputs, Message& message, Effects& effects,
                           Explanations* explain);

// Puts the page in the place of the message in one step. The run ends when
// that fails, the message as it was.
void ReplaceMessage(const Station& station, const Message& message, const ConverterSettings& settings,
                    AssembledPage& page, Explanations* explain);

}  // namespace vellumix

#endif  // VELLUMIX_DRIVER_PAGE_ASSEMBLY_H_
