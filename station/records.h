// The records the steps of a run share, each by what it is: the message,
// the inputs read once, a 7plus part and the file it announces. A run handles one
// message from start to end; nothing survives it but files. The page writer
// keeps its working state in page/.
#ifndef VELLUMIX_STATION_RECORDS_H_
#define VELLUMIX_STATION_RECORDS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/stream.h"
#include "station/outcome.h"
#include "station/station_layout.h"

namespace vellumix {

// The five header lines, as read.
struct MessageHeader {
  std::string TYPE;
  std::string TO;
  std::string ADDRESS;
  std::string SUBJECT;  // without its ^.htm mark once the settings have taken it off
  std::string MID;
};

// What a page calls the type: "Bulletin" for a first character B, else
// "Personal".
std::string_view PageType(const MessageHeader& header);
// The identifier written backwards, so that the page goes out as a new message.
std::string ReversedMid(const MessageHeader& header);

// The message being processed.
struct Message {
  std::string path;
  platform::InputStream stream;
  MessageHeader header;
};

struct DateStamp {
  std::string YYYY, YY, MMM, MM, DD, HH, NN, SS;
};

struct ConverterSettings {
  std::string template_path;  // empty: none named, a blank one is chosen
  bool triggered = false;
  bool TRIGGER = true;
  bool SYSTEM = false;
  bool ASCII = false;
  bool COPY = false;
  bool CONVERT = true;
  // CONVERT's value as the settings line wrote it, and that line; empty
  // and 0 where none set it. A run that declines names it so.
  std::string CONVERT_written;
  int CONVERT_line = 0;
  bool NEWLINE = false;
  bool PARAGRAPH = true;
  // Whether [SETUP] keeps the run journal (LOG), once the whole file was
  // read for it; unset where it could not be.
  std::optional<bool> LOG;
};

struct StationProfile {
  std::string MYCALL;
  std::string FIRSTNAME;   // $1STNAME
  std::string SECONDNAME;  // $2NDNAME
  std::string QTH;
  std::string QRA;
  std::string WAB;
  std::string BBS;
  std::string VERSION;     // $PROGRAM_VERSION
  // The line of PERSONAL.TXT that last set each key ("$QTH"), for the
  // run's record of the values a page prints.
  std::map<std::string, int, std::less<>> set_on;
  // The line that set `key`; 0 where none did.
  int LineOf(std::string_view key) const {
    auto at = set_on.find(key);
    return at == set_on.end() ? 0 : at->second;
  }
};

// What the run reads once and from then on only looks at.
struct RunInputs {
  std::int64_t clock_reading = 0;  // the one reading the date stamp and names come from
  DateStamp stamp;
  ConverterSettings settings;
  StationProfile profile;
};

// The facts an information file tells of a published file.
struct PublishedFile {
  std::string name;
  std::string description;
  std::string folder;
  std::int32_t time = 0;
};

// What came of the encoding of an information file: the lines read back
// where a whole encoding came; where none did and the encoder never ran,
// why not (its library's refusal, which names the library's file); and
// where the work folder could not be made current, the system's refusal.
struct InfoEncoding {
  std::optional<std::vector<std::string>> pieces;
  platform::Status encoder;
  platform::Status work_folder;
};

// What a message carrying a 7plus part says of it: which part of which file.
struct SevenPlusPart {
  std::string number;     // "001"
  std::string file_name;  // as the go_7+ line gives it
};

}  // namespace vellumix

#endif  // VELLUMIX_STATION_RECORDS_H_
