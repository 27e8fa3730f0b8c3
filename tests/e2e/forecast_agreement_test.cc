// What vellumix-check foretells is what the run then does: on random
// stations (settings, templates, fragments, folders, library files, subject
// marks, blocks and 7plus parts drawn at random), the forecast on one copy
// and the run on another end the same way, for the same reason in the same
// words, make the same page, post as many
// follow-ups as the forecast told and move the files it told of; and what
// the message check tells promises no change a failing run does not make.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "check/forecast_effects.h"
#include "check/review.h"
#include "driver/run_message.h"
#include "tests/support/run_on_disk.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"
#include "tests/support/sweep.h"

namespace vellumix::testing {
namespace {

class RandomStation {
 public:
  explicit RandomStation(unsigned seed) : random_(seed) {}

  void MakeOn(const ScratchStation& st) {
    std::mt19937 random = random_;  // the same station on every copy
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    MakeHealthy(st);
    std::string settings = chance(80) ? "[SETUP]\n" : "";
    for (const char* key : {"SYSTEM", "COPY", "ASCII", "TRIGGER", "NEWLINE", "PARAGRAPH", "CONVERT"})
      if (chance(40)) settings += std::string(key) + "=" + pick({"YES", "YES", "NO", "yes"}) + "\n";
    if (chance(30)) settings += "TEMPLATE=" + pick({"news.htm", "gone.htm", "blank00.htm"}) + "\n";
    if (chance(40)) settings += "[" + pick({"DL1ABC", "ALL", "OTHER"}) + "]\nCOPY=YES\n";
    st.WriteText("SERVERS/SEND/VELLUMIX.INI", settings);
    if (chance(50)) st.WriteText("template/news.htm", "<B>$SUBJECT</B>$TEXT$FOOT<IMG SRC=\"../htmlib/new.gif\">");
    if (chance(20)) st.Remove("template/blank00.htm");
    if (chance(50)) st.WriteText("template/blank" + pick({"07", "31", "59"}) + ".htm", "$DATA$HEAD");
    if (chance(50)) st.WriteText("template/FOOT.VLX", "73 de $MYCALL <IMG SRC='../htmlmid/tune.mid'>");
    if (chance(40)) st.WriteText("7decode/new.gif", "GIF89a");
    if (chance(30)) st.WriteText("htmstore/tune.mid", "MThd");
    if (chance(20)) st.Remove("mail/receive");
    if (chance(10)) st.Remove("mail/send");
    if (chance(10)) st.Remove("PERSONAL.TXT");
    if (chance(10)) st.Remove("packet.ini");
    if (chance(10)) st.Remove("TEMP");
    if (chance(30)) {
      st.WriteBytes("htmlib/LOGS.ZIP", "zip");
      st.WriteText("htmlib/FILENAME.LST", chance(70) ? "LOGS.ZIP club logs\n" : "OTHER.ZIP x\n");
    }
    const std::string text = "hello\n> quoted\n\n<b>bold</b> & more\n";
    const std::string picture = "<IMG SRC=\"../htmlib/new.gif\">\n";
    const std::string first_part = " go_7+. 001 of 002 LOGS.ZIP 0006144 (7PLUS)\nx\n stop_7+.\n";
    std::string body = pick({text, text, text, picture, picture, "", first_part, first_part, "go_text\nstop_text\n",
                             "<html>\n</html>\n", " go_7+. 002 of 002 LOGS.ZIP\n stop_7+.\n"});
    std::string subject =
        pick({"Hi ^.htm", "Hi ^.htm", "News ^.HTM", "Hi", "Hi", "Hi ^.txt", "/ack", std::string(78, 's')});
    st.WriteText("mail/x.msg", Message(pick({"B", "P"}), pick({"DL1ABC", "ALL", "N0CALL"}), "@WW", subject,
                                       "12_AB", body));
  }

 private:
  std::mt19937 random_;
};

// The changes to the station the message check tells.
std::size_t EffectsTold(const Explanations& told) {
  std::size_t count = 0;
  for (const Explanation& e : told.all()) count += e.changes_station ? 1 : 0;
  return count;
}

std::size_t Told(const Explanations& record, std::string_view what) {
  std::size_t count = 0;
  for (const Explanation& e : record.all()) count += e.text.starts_with(what) ? 1 : 0;
  return count;
}

TEST(ForecastAgreement, TheRunDoesWhatItsForecastTold) {
  FixedClock clock;
  std::map<Outcome, int> seen;
  for (int point : SweepPoints(300, 2)) {
    const unsigned seed = static_cast<unsigned>(point) + 1;
    SCOPED_TRACE("random station " + std::to_string(seed));
    ScratchStation foretold, ran;
    RandomStation station(seed);
    station.MakeOn(foretold);
    station.MakeOn(ran);

    Explanations record;
    std::string page;
    RunEnd forecast = check::ForecastRun(foretold.home(), foretold.Path("mail/x.msg"), record, &page);
    RunState state = RunFor(ran.Path("mail/x.msg"));
    RunEnd end = RunOnDisk(state);

    ++seen[end.outcome];
    check::Findings told;
    check::ReviewMessage(foretold.home(), foretold.Path("mail/x.msg"), told, nullptr);
    EXPECT_EQ(OutcomeName(end.outcome), OutcomeName(forecast.outcome)) << end.detail << " / " << forecast.detail;
    // The same reason, in the same words: a failure is worded once, from
    // what the system said to the disk or would say to the forecast.
    EXPECT_EQ(end.file, forecast.file);
    EXPECT_EQ(end.line, forecast.line);
    EXPECT_EQ(end.detail, forecast.detail);
    EXPECT_EQ(end.cause, forecast.cause);
    if (end.outcome == Outcome::kConverted) {
      EXPECT_EQ(ran.ReadBytes("mail/x.msg"), page);
      const std::size_t posted =
          (ran.Exists("mail/receive") ? ran.List("mail/receive").size() : 0) +
          (ran.Exists("mail/send") ? ran.List("mail/send").size() : 0);
      // Follow-ups, and a report for each file moved into a library.
      EXPECT_EQ(posted, Told(record, "receives ") + Told(record, "moves "));
      EXPECT_EQ(Told(told, "receives "), Told(record, "receives "));
      EXPECT_EQ(Told(told, "the page replaces the message"), 1u);
      EXPECT_EQ(ran.Exists("7decode/new.gif"), foretold.Exists("7decode/new.gif") && Told(record, "moves 7decode") == 0);
    } else if (end.outcome == Outcome::kAnnounced) {
      EXPECT_EQ(ran.List("mail/send").size(), 1u);
      EXPECT_EQ(Told(told, "announces "), 1u);
    } else {
      // The run changed nothing: the check promises nothing.
      EXPECT_EQ(EffectsTold(told), 0u);
      EXPECT_EQ(Told(told, "receives ") + Told(told, "announces ") + Told(told, "the page replaces"), 0u);
      if (ran.Exists("mail/send")) {
        EXPECT_TRUE(ran.List("mail/send").empty());
      }
    }
  }
  // The draws reach the run's main ends, so the agreement is shown on each.
  for (Outcome outcome : {Outcome::kConverted, Outcome::kNotConverted, Outcome::kBlockFound, Outcome::kAnnounced,
                          Outcome::kNothingToAnnounce, Outcome::kHeaderLineTooLong, Outcome::kFollowUpNotWritten,
                          Outcome::kAnnouncementFailed})
    EXPECT_GT(seen[outcome], 0) << OutcomeName(outcome);
}

}  // namespace
}  // namespace vellumix::testing
