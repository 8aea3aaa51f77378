/*
 * Checks the path of a script error from the report to its effect on the run. Code_Error_Report
 * builds the text from the context and stack providers, stores it in Code_LastError, logs it and
 * shows the dialog; a fatal error, or an abort answered in the dialog, then requests ROOM_ABORT.
 * Providers, dialog and form are process-wide, so the fixture installs and removes them around
 * each test. Once a run is aborted, further errors are ignored until the state is reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Value/Value_Error.h"
#include "Code/Code_TestSupport.h"
#include "Session/Session_State.h"

namespace {

bool g_inEvent = true;
bool EventContext(ErrorContext* ctx) {
  if (!g_inEvent) return false;
  ctx->objectName = "objPlayer";
  ctx->eventName = "Create Event";
  ctx->action = 1;
  return true;
}
// Leaves the object and event fields alone, which is what leads the report to its timeline
// heading.
bool TimelineContext(ErrorContext* ctx) {
  ctx->timelineName = "tlIntro";
  ctx->step = 30;
  return true;
}
// Ends in a line break, unlike the other reports, so the log check can show that no second one is
// added.
void BytecodeStack(char* out, size_t size) {
  std::snprintf(out, size, "stack frame is\n%s (line %d)\ncalled from - %s (line %d) - %s\n", "gml_Script_a", 3,
                "gml_Object_b", 7, "Step");
}

int g_dialogAnswer = 0;
int g_dialogShown = 0;
std::string g_formText;
bool g_formIgnore = false;
int Dialog() {
  ++g_dialogShown;
  // The text is copied while the form is up, so a test can check it after the report has returned;
  // a null text is kept as empty.
  g_formText = Code_ErrorForm.text ? Code_ErrorForm.text : "";
  g_formIgnore = Code_ErrorForm.ignoreAllowed;
  return g_dialogAnswer;
}
int g_inputCleared = 0;
void ClearInput() { ++g_inputCleared; }

}  // namespace

class ErrorReports : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Value_Error_CreateForm();
    // These globals outlive a test, so counts left by an earlier one would spoil the exact numbers
    // checked here.
    g_dialogShown = g_inputCleared = 0;
    g_dialogAnswer = 0;
  }
  // Undoes whatever a test installed, so that no later test calls these functions or inherits
  // suppressed errors. The form goes before the base fixture is torn down, the reverse of SetUp.
  void TearDown() override {
    Value_Error_SetContextProvider(nullptr);
    Value_Error_SetStackProvider(nullptr);
    Value_Error_SetDialog(nullptr);
    Value_Error_SetInputClear(nullptr);
    Value_Error_SetShowErrors(true);
    Value_Error_SetSuppressed(false);
    Value_Error_FreeForm();
    CoreTest::TearDown();
  }
};

TEST_F(ErrorReports, ReportLayoutWithEventTimelineAndStack) {
  struct Case {
    ErrorContextProvider context;
    ErrorStackProvider stack;
    bool fatal;
    const char* expected;
  } cases[] = {
      {EventContext, nullptr, false, "ERROR in object objPlayer, action 1\nof Create Event\n\nboom"},
      {EventContext, nullptr, true, "FATAL ERROR in object objPlayer, action 1\nof Create Event\n\nboom"},
      {TimelineContext, nullptr, false, "ERROR in timeline tlIntro\nof step 30\n\nboom"},
      {nullptr, nullptr, false, "ERROR\n\nboom"},
      {nullptr, BytecodeStack, false,
       "ERROR\n\nboom\nstack frame is\ngml_Script_a (line 3)\ncalled from - gml_Object_b (line 7) - Step\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Needed between cases: after the fatal one the run counts as aborted, and the reports that
    // follow would be ignored.
    ClearErrors();
    Value_Error_SetContextProvider(c.context);
    Value_Error_SetStackProvider(c.stack);
    Code_Error_Report("boom", c.fatal);
    ASSERT_NE(Code_LastError, nullptr);
    EXPECT_STREQ(Code_LastError, c.expected);
    std::string line = std::string("ERROR!!! :: ") + c.expected;
    // The log ends a report with exactly one line break: "boom" gains one, the stack text already
    // has it.
    if (line.back() != '\n') line += '\n';
    EXPECT_EQ(log, line);
    EXPECT_TRUE(Code_ErrorOccurred);
    // Both kinds of error set Code_ErrorOccurred, but only a fatal one aborts the run.
    EXPECT_EQ(Value_Error_RunAborted(), c.fatal);
  }
}

// The cause is kept whole whatever its length (a cut report lost the cause
// of errors on long lines).
TEST_F(ErrorReports, ReportKeepsALongCauseWhole) {
  std::string longText(3000, 'x');
  // The cause stands at the very end, so a cut anywhere would lose it.
  longText += " the cause";
  Code_Error_Report(longText.c_str(), false);
  EXPECT_NE(std::string(Code_LastError).find(longText), std::string::npos);
}

TEST_F(ErrorReports, NonFatalGoesOnFatalEndsTheRunAndLaterErrorsAreIgnored) {
  Value_Error_SetDialog(Dialog);
  Value_Error_SetInputClear(ClearInput);
  Code_Error_Report("first", false);
  EXPECT_EQ(New_Room, ROOM_NONE);
  EXPECT_FALSE(Run_QuitPosted);
  EXPECT_EQ(g_dialogShown, 1);
  EXPECT_TRUE(g_formIgnore);
  EXPECT_EQ(g_inputCleared, 1);

  Code_Error_Report("second", true);
  EXPECT_EQ(New_Room, ROOM_ABORT);
  EXPECT_TRUE(Run_QuitPosted);
  EXPECT_FALSE(g_formIgnore);  // no Ignore for a fatal error

  Code_Error_Report("third", false);
  Code_Error_Show("fourth", true);
  // Still 2: neither way of raising an error opens the form once the run is aborted.
  EXPECT_EQ(g_dialogShown, 2);
  EXPECT_EQ(log.find("third"), std::string::npos);
  EXPECT_EQ(log.find("fourth"), std::string::npos);
  EXPECT_STREQ(Code_LastError, "FATAL ERROR\n\nsecond");
}

TEST_F(ErrorReports, AbortInTheFormEndsTheRun) {
  Value_Error_SetDialog(Dialog);
  // The answer alone turns a non-fatal error into the end of the run.
  g_dialogAnswer = 1;
  Code_Error_Report("please stop", false);
  EXPECT_EQ(New_Room, ROOM_ABORT);
  EXPECT_TRUE(Value_Error_RunAborted());
}

TEST_F(ErrorReports, NoErrorsShowsNoFormButStillLogs) {
  Value_Error_SetDialog(Dialog);
  Value_Error_SetShowErrors(false);
  Code_Error_Report("quiet", false);
  EXPECT_EQ(g_dialogShown, 0);
  EXPECT_TRUE(LogHas(log, "quiet"));
}

TEST_F(ErrorReports, TheFormUnderlinesTheHeaderAndExpandsTabsAndLineBreaks) {
  Value_Error_SetDialog(Dialog);
  // False is the dialog's answer 0. "\r\n", "\r" and "\n" each become one line break, the tab here
  // becomes four spaces, and six underscores go under the six letters of "Header".
  EXPECT_FALSE(Code_Error_ShowForm("Header\r\nline\tone\rtwo\n", true));
  EXPECT_EQ(g_formText, "Header\n______\nline    one\ntwo\n");
  Code_Error_ShowForm("single", false);
  // A text without a line break gets one before the underline and none after it.
  EXPECT_EQ(g_formText, "single\n______");
}

// In exit-target mode Runtime_Error reports and returns; its request for the
// end of the game never replaces the abort that is pending, whether its own
// report or an earlier fatal error left it.
TEST_F(ErrorReports, RuntimeErrorInExitTargetModeReturnsAndKeepsThePendingAbort) {
  Runtime_Error("value %d of %s", 3, "x");
  EXPECT_STREQ(Code_LastError, "FATAL ERROR\n\nvalue 3 of x");
  EXPECT_EQ(New_Room, ROOM_ABORT);
  EXPECT_TRUE(Value_Error_RunAborted());

  // Both resets are needed: one forgets the aborted run, so that "first" is reported at all, and
  // the other clears the room request left by the error above.
  Value_Error_Reset();
  Run_State_Reset();
  Code_Error_Report("first", true);
  Runtime_Error("later");
  EXPECT_EQ(New_Room, ROOM_ABORT);
  EXPECT_STREQ(Code_LastError, "FATAL ERROR\n\nfirst");
}

TEST_F(ErrorReports, RuntimeErrorWhileSuppressedOnlySetsTheFlag) {
  Value_Error_SetSuppressed(true);
  Runtime_Error("hidden");
  EXPECT_TRUE(Code_ErrorOccurred);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(New_Room, ROOM_NONE);
  EXPECT_EQ(Code_LastError, nullptr);
}

TEST(ErrorReportsDeath, FatalRuntimeErrorExitsWithAFailureCode) {
  EXPECT_EXIT(
      {
        rel_csol.SetEchoToStdout(false);
        Runtime_Error("trying to index variable that is not an array");
      },
      ::testing::ExitedWithCode(255), "");
}
