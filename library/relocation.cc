#include "library/relocation.h"

#include <optional>

#include "platform/pending_file.h"
#include "platform/platform.h"
#include "platform/stream.h"
#include "station/mail_files.h"
#include "station/roll_forward.h"

namespace vellumix {
namespace {

// The report that tells the operator a file has moved.
constexpr std::string_view kReportWriter = "SERVER";
constexpr std::string_view kReportTitle = "Vellumix report";
constexpr std::string_view kReportIntro = "File relocation...\n";
constexpr std::string_view kReportMovedTo = "\nhas been moved to\n";

// The whole of `source`, with the source's time, on the disk under a
// temporary name beside `target`; nothing when any step fails.
std::optional<platform::PendingFile> CopyBeside(const std::string& source, const std::string& target,
                                                platform::FileTime time) {
  platform::InputStream in = platform::InputStream::Open(source, platform::Mode::kBinary);
  if (!in.is_open()) return std::nullopt;
  std::string folder(platform::PathFolder(target));
  if (!folder.empty()) folder += '\\';
  platform::PendingFile copy = platform::PendingFile::CreateIn(folder, platform::Mode::kBinary);
  if (!copy.is_open()) return std::nullopt;
  // Binary: the buffer's bytes are the file's, taken whole.
  for (std::string_view bytes = in.Buffered(); !bytes.empty(); bytes = in.Buffered()) {
    copy.out().Write(bytes);
    in.Skip(bytes.size());
  }
  if (in.Failed() || !copy.Finish(time)) return std::nullopt;
  return copy;
}

// A report that cannot be written is passed over; the move stands.
std::optional<PendingMail> PrepareRelocationReport(const LibraryRun& run, const std::string& source,
                                                   const std::string& target) {
  return PrepareMailFile(run.station, MailFolder::kReceive, [&](platform::OutputStream& out) {
    WriteReportHead(out, run.mycall, kReportWriter, kReportTitle);
    out.Write(kReportIntro);
    out.Write(source);
    out.Write(kReportMovedTo);
    out.Write(target);
    out.Write("\n");
  });
}

}  // namespace

void RelocateLibraryFile(const LibraryRun& run, const std::string& source, const std::string& target) {
  // Report names count on from this reading, apart from the run's NameClock.
  std::int32_t counter = NameClockAt(platform::ReadClock());
  if (platform::Exists(target)) return;
  std::optional<platform::FileTime> time = platform::LastWriteTime(source);
  if (!time) return;
  std::optional<platform::PendingFile> copy = CopyBeside(source, target, *time);
  if (!copy) return;
  std::optional<PendingMail> report = PrepareRelocationReport(run, source, target);
  // Once the copy has its name, a run cut off leaves the report and the
  // deletion to the next run; without the record the file stays where it is.
  IntentRecord record =
      IntentRecord::ForRelocation(run.station, *copy, source, target, report ? &*report : nullptr);
  if (!record.written() || copy->CommitNoReplace(target) != platform::MoveResult::kMoved) return;
  if (report) PostMailFile(run.station, counter, *report);
  RemoveMovedSource(source);
  record.Done();
}

}  // namespace vellumix
