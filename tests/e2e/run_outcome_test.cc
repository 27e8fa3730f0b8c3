// Every way a run ends names its reason: the outcome, the file it is about
// and the line where there is one; failures are told from the run doing
// what was asked. A forecast of the same message ends the same way and
// leaves the station as it was.
#include <gtest/gtest.h>

#include <functional>

#include "check/forecast_effects.h"
#include "driver/run_message.h"
#include "tests/support/run_on_disk.h"
#include "platform/platform.h"
#include "sevenplus/info_message.h"
#include "tests/support/case_name.h"
#include "tests/support/check_run.h"
#include "tests/support/scratch_station.h"
#include "tests/support/seam_guards.h"

namespace vellumix::testing {
namespace {

// The encoder library's file, as a run that cannot load it names it.
std::string EncoderFile() {
  return std::string(platform::LastPathElement(platform::LibraryPathBesideProgram(kEncoderLibrary)));
}

struct EndCase {
  const char* what;
  std::function<void(const ScratchStation&)> make;  // on a healthy station
  std::string message;
  Outcome outcome;
  std::string file;  // as the operator names it
  int line = 0;
  // Made to fail for the run alone: a forecast reads, but writes nothing.
  CallMatch fault = nullptr;
};

constexpr std::string_view kFirstPart = " go_7+. 001 of 002 LOGS.ZIP 0006144 0064 096 (7PLUS v2.2)\nx\n stop_7+.\n";

class RunOutcome : public ::testing::TestWithParam<EndCase> {};

RunEnd RunIn(const ScratchStation& st, Explanations* explain) {
  RunState state = RunFor(st.Path("mail/x.msg"));
  state.explain = explain;
  return RunOnDisk(state);
}

TEST_P(RunOutcome, NamesWhyTheRunEnded) {
  const EndCase& c = GetParam();
  ScratchStation st;
  MakeHealthy(st);
  if (c.make) c.make(st);
  if (!c.message.empty()) st.WriteText("mail/x.msg", c.message);
  FixedClock clock;

  Explanations forecast_record;
  Snapshot before = TakeSnapshot(st);
  RunEnd forecast = check::ForecastRun(st.home(), st.Path("mail/x.msg"), forecast_record);
  EXPECT_EQ(TakeSnapshot(st), before) << "a forecast wrote";

  RunEnd end;
  {
    SystemCallFaults faults(c.fault);
    end = RunIn(st, nullptr);
  }
  EXPECT_EQ(OutcomeName(end.outcome), OutcomeName(c.outcome)) << end.detail;
  EXPECT_EQ(end.file, c.file) << end.detail;
  EXPECT_EQ(end.line, c.line) << end.detail;
  EXPECT_FALSE(end.detail.empty());
  if (!c.fault) {
    EXPECT_EQ(OutcomeName(forecast.outcome), OutcomeName(c.outcome)) << forecast.detail;
    EXPECT_EQ(forecast.file, end.file);
  }
  // What the host sends: the page only when the run converted.
  if (end.outcome != Outcome::kConverted && !c.message.empty()) {
    EXPECT_EQ(st.ReadText("mail/x.msg"), c.message);
  }
}

const std::string kHealthy = Personal("Hi ^.htm");

INSTANTIATE_TEST_SUITE_P(
    Ends, RunOutcome,
    ::testing::Values(
        EndCase{"converted", nullptr, kHealthy, Outcome::kConverted, "mail\\x.msg"},
        EndCase{"plain text mark", nullptr, Personal("Hi ^.txt"), Outcome::kNotConverted, "mail\\x.msg", 4},
        EndCase{"slash subject", nullptr, Personal("/ack ^.htm"), Outcome::kNotConverted, "mail\\x.msg", 4},
        EndCase{"no trigger", nullptr, Message("P", "N0CALL", "", "Hi", "1", "x\n"), Outcome::kNotConverted,
                "mail\\x.msg"},
        EndCase{"go_text block", nullptr, Personal("Hi ^.htm", "go_text\nstop_text\n"), Outcome::kBlockFound,
                "mail\\x.msg"},
        EndCase{"later 7plus part", nullptr, Personal("logs", " go_7+. 002 of 002 LOGS.ZIP\n stop_7+.\n"),
                Outcome::kBlockFound, "mail\\x.msg"},
        EndCase{"7plus file found nowhere", nullptr, Personal("logs", kFirstPart), Outcome::kNothingToAnnounce,
                "mail\\x.msg"},
        EndCase{"7plus file without its list line",
                [](auto& st) {
                  st.WriteBytes("htmlib/LOGS.ZIP", "zip");
                  st.WriteText("htmlib/FILENAME.LST", "OTHER.ZIP other\n");
                },
                Personal("logs", kFirstPart), Outcome::kNothingToAnnounce, "HTMLIB\\FILENAME.LST"},
        EndCase{"packet.ini missing", [](auto& st) { st.Remove("packet.ini"); }, Personal("logs", kFirstPart),
                Outcome::kAnnouncementFailed, "packet.ini"},
        EndCase{"message missing", nullptr, "", Outcome::kMessageUnreadable, "mail\\x.msg"},
        EndCase{"profile missing", [](auto& st) { st.Remove("PERSONAL.TXT"); }, kHealthy,
                Outcome::kProfileUnreadable, "PERSONAL.TXT"},
        EndCase{"no blank template", [](auto& st) { st.Remove("template/blank00.htm"); }, kHealthy,
                Outcome::kNoTemplate, "template\\"},
        EndCase{"named template missing",
                [](auto& st) { st.WriteText("SERVERS/SEND/VELLUMIX.INI", "[SETUP]\nTEMPLATE=gone.htm\n"); }, kHealthy,
                Outcome::kNoTemplate, "template\\gone.htm"},
        EndCase{"report folder missing", [](auto& st) { st.Remove("mail/receive"); }, kHealthy,
                Outcome::kFollowUpNotWritten, "mail\\receive\\"},
        EndCase{"settings unreadable", nullptr, kHealthy, Outcome::kSettingsUnreadable,
                "SERVERS\\SEND\\VELLUMIX.INI", 0,
                [](std::string_view call, std::string_view path) { return call == kReadCall && path.ends_with(".INI"); }},
        EndCase{"page not written whole", nullptr, kHealthy, Outcome::kPageNotWhole, "mail\\x.msg", 0,
                [](std::string_view call, std::string_view) { return call == kWriteCall; }}),
    NameFromWhat());

TEST(RunOutcomeKinds, FailuresAreToldFromTheRunDoingWhatWasAsked) {
  for (Outcome done : {Outcome::kConverted, Outcome::kNotConverted, Outcome::kBlockFound, Outcome::kAnnounced,
                       Outcome::kNothingToAnnounce})
    EXPECT_FALSE(IsFailure(done)) << OutcomeName(done);
  for (Outcome failed : {Outcome::kStationBusy, Outcome::kMessageUnreadable, Outcome::kHeaderLineTooLong,
                         Outcome::kSettingsUnreadable, Outcome::kProfileUnreadable, Outcome::kNoTemplate,
                         Outcome::kPageNotWhole, Outcome::kFollowUpNotWritten, Outcome::kAnnouncementFailed,
                         Outcome::kUnexpected})
    EXPECT_TRUE(IsFailure(failed)) << OutcomeName(failed);
}

// On Windows the lock is a named mutex, which the thread that holds it may
// take again: a second holder needs a process of its own there, as the
// station lock's own tests have.
#ifndef _WIN32
TEST(RunOutcomeKinds, ABusyStationIsNamed) {
  ScratchStation st;
  MakeHealthy(st);
  st.WriteText("mail/x.msg", kHealthy);
  platform::Result<platform::StationLock> other = platform::StationLock::Acquire(st.home(), std::chrono::milliseconds(0));
  ASSERT_TRUE(other);
  LockWaitGuard short_wait(std::chrono::milliseconds(50));
  RunState state = RunFor(st.Path("mail/x.msg"));
  RunEnd end = RunOnDisk(state);
  EXPECT_EQ(end.outcome, Outcome::kStationBusy);
  EXPECT_EQ(st.ReadText("mail/x.msg"), kHealthy);
}
#endif

// What the forecast asks of the system is what the run asks: a refusal that
// meets both (the encoder library that will not load, the TEMP folder that
// is gone, the mail folder the page is made in) ends both the same way, and
// the forecast still leaves the station as it was.
TEST(ForecastEffects, MeetTheRefusalsTheRunMeets) {
  const auto announce = [](const ScratchStation& st) {
    st.WriteBytes("htmlib/LOGS.ZIP", "zip");
    st.WriteText("htmlib/FILENAME.LST", "LOGS.ZIP club logs\n");
    st.WriteText("mail/x.msg", Personal("logs", kFirstPart));
  };
  const struct {
    const char* what;
    std::function<void(const ScratchStation&)> make;
    CallMatch fault;
    Outcome outcome;
    std::string file;
  } cases[] = {
      {"announced", announce, nullptr, Outcome::kAnnounced, "mail\\send\\"},
      {"encoder does not load", announce,
       [](std::string_view call, std::string_view) { return call == kLoadLibraryCall; },
       Outcome::kAnnouncementFailed, EncoderFile()},
      {"TEMP missing",
       [&](const ScratchStation& st) {
         announce(st);
         st.Remove("TEMP");
       },
       nullptr, Outcome::kAnnouncementFailed, "TEMP\\"},
      {"mail\\send missing",
       [&](const ScratchStation& st) {
         announce(st);
         st.Remove("mail/send");
       },
       nullptr, Outcome::kAnnouncementFailed, "mail\\send\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchStation foretold, ran;
    for (const ScratchStation* st : {&foretold, &ran}) {
      MakeHealthy(*st);
      c.make(*st);
    }
    FixedClock clock;
    SystemCallFaults faults(c.fault);
    Snapshot before = TakeSnapshot(foretold);
    Explanations record;
    RunEnd forecast = check::ForecastRun(foretold.home(), foretold.Path("mail/x.msg"), record);
    EXPECT_EQ(TakeSnapshot(foretold), before) << "a forecast wrote";
    RunState state = RunFor(ran.Path("mail/x.msg"));
    RunEnd end = RunOnDisk(state);
    EXPECT_EQ(OutcomeName(end.outcome), OutcomeName(c.outcome)) << end.detail;
    EXPECT_EQ(end.file, c.file) << end.detail;
    EXPECT_EQ(OutcomeName(forecast.outcome), OutcomeName(end.outcome)) << forecast.detail;
    EXPECT_EQ(forecast.file, end.file) << forecast.detail;
    if (c.file == EncoderFile()) {
      // The system's words, and where the library must lie.
      EXPECT_NE(end.detail.find(platform::SystemErrorOf(kIoError, "").words), std::string::npos) << end.detail;
      EXPECT_NE(end.detail.find("beside the program"), std::string::npos) << end.detail;
    }
  }
}

// A real run records nothing unless it is handed a sink; handed one, it
// records the same decisions its forecast tells.
TEST(RunRecord, ARunHandedASinkRecordsWhatItsForecastTells) {
  ScratchStation ran, foretold;
  for (const ScratchStation* st : {&ran, &foretold}) {
    MakeHealthy(*st);
    st->WriteText("template/blank00.htm", "$TEXT<IMG SRC=\"../htmlib/logo.gif\">");
    st->WriteText("mail/x.msg", kHealthy);
  }
  FixedClock clock;
  Explanations forecast;
  check::ForecastRun(foretold.home(), foretold.Path("mail/x.msg"), forecast);
  Explanations record;
  RunState state = RunFor(ran.Path("mail/x.msg"));
  state.explain = &record;
  EXPECT_EQ(RunOnDisk(state).outcome, Outcome::kConverted);
  ASSERT_EQ(record.all().size(), forecast.all().size());
  for (std::size_t i = 0; i < record.all().size(); ++i) EXPECT_EQ(record.all()[i].text, forecast.all()[i].text);
}

}  // namespace
}  // namespace vellumix::testing
