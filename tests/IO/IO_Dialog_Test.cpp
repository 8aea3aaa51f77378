// The dialog built-ins answered by the scripted provider: modal results and
// cancel answers, the asynchronous dialogs' event 63 and its maps, the file
// dialogs' grants, the headless failure of an unanswered dialog, the error
// form, and the built-ins accepted without effect.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "Value/Value_Error.h"
#include "Function/Function_Dialog.h"
#include "Function/Function_TestSupport.h"
#include "IO/IO_Async.h"
#include "IO/IO_Dialog.h"
#include "IO/IO_DialogAnswers.h"
#include "IO/IO_DialogUI.h"
#include "IO/IO_ErrorDialog.h"
#include "IO/IO_Sandbox.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

using Map = std::map<std::string, std::string>;
// One asynchronous event as the dispatcher saw it, with the map's entries turned into text so that
// a test can compare them after the event is over.
struct Delivery {
  int event;
  Map values;
};
std::vector<Delivery> g_deliveries;

std::string ValueText(const ScriptValue& v) {
  if (v.Kind() == VALUE_STRING) return v.str ? v.str : "<none>";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v.real);
  return buf;
}

// Stands in for the game's event dispatcher. It copies the map at AsyncLoadIndex while the event
// is running; if there is no such map, the event is still recorded, with no values. Keys are read
// as strings.
void Record(int event) {
  Delivery d{event, {}};
  if (CDS_Map* m = DsMap_Get(AsyncLoadIndex))
    for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n)) d.values[n->entry.key.str] = ValueText(n->entry.value);
  g_deliveries.push_back(d);
}

// Hooks the dialogs into process-wide state: the event dispatcher, the error dialog, the console
// capture and the scripted answers. TearDown undoes these, so that one test's answers or pending
// requests do not reach the next.
class DialogTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // headless whatever the caller's display
    Function_Dialog_Register();
    Async_SetDispatcher(Record);
    Value_Error_SetDialog(ErrorDialog_Show);
    Value_Error_SetShowErrors(true);  // a run of an earlier test may have had "-noerrors"
    g_deliveries.clear();
    dbg_csol.SetEchoToStdout(false);
    // The console writes into this object's debug string from here on, so TearDown must remove the
    // capture before the fixture is destroyed.
    dbg_csol.SetCapture(&debug);
  }
  void TearDown() override {
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    Value_Error_SetDialog(nullptr);
    DialogAnswers_Reset();
    Async_FreeAll();
    Async_SetDispatcher(nullptr);
    DS_FreeAll();
    BuiltinTest::TearDown();
  }

  // Lets a test write arguments as plain literals. Numbers need a decimal point where they are
  // zero: a bare 0 converts equally well to both constructors and does not compile.
  struct Arg {
    Arg(const char* t) : text(t), isText(true) {}  // NOLINT
    Arg(double d) : number(d) {}                  // NOLINT
    // A string argument whose text pointer is null, as opposed to an empty text.
    static Arg Missing() {
      Arg a(0.0);
      a.missing = true;
      return a;
    }
    const char* text = nullptr;
    double number = 0;
    bool isText = false, missing = false;
  };
  // Calls a built-in by name through the VM. The returned reference is to m_result, which the next
  // call overwrites, so a value that is needed later has to be copied first.
  const ScriptValue& Run(const char* name, std::initializer_list<Arg> args) {
    std::vector<ScriptValue> values;
    for (const Arg& a : args) {
      ScriptValue v = Value_MakeReal(a.number);
      if (a.isText) v = MakeString(a.text);
      if (a.missing) Value_SetString(&v, nullptr);
      values.push_back(v);
    }
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    // The pointers are taken after values is complete, because a growing vector would move its
    // elements and leave earlier pointers dangling.
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, int(ptrs.size()), index, ptrs.data());
    for (ScriptValue& v : values) ReleaseValue(&v);
    return m_result;
  }
  // A null string reads as "" here, so a caller cannot tell it from an empty one. The Kind check
  // reports a result that is not text, and the test goes on with "".
  std::string Text(const char* name, std::initializer_list<Arg> args) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.Kind() == VALUE_STRING && r.str ? r.str : "";
  }
  double Number(const char* name, std::initializer_list<Arg> args) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.Kind() == VALUE_REAL ? r.real : -999;
  }
  // Searches everything captured so far, not just the last call's output, so a text logged earlier
  // in the same test also matches.
  bool Logged(const std::string& text) const { return debug.find(text) != std::string::npos; }

  std::string debug;
};

TEST_F(DialogTest, ModalDialogsTakeTheirAnswersInOrder) {
  // One line per dialog, and CR LF ends a line as LF does. The nine lines serve the nine calls
  // below in order: two messages, two questions, two texts and three integers.
  DialogAnswers_SetText("ok\r\nok\nno\nyes\nAlice\n<cancel>\n2.5\n<cancel>\n<cancel>\n");
  // A number shown as a message is turned into text first: whole numbers get no decimals, others
  // get two, hence "2" and "2.50".
  EXPECT_EQ(Number("show_message", {2.0}), 1);
  EXPECT_TRUE(Logged("message \"2\""));
  EXPECT_EQ(Number("show_message", {2.5}), 1);
  EXPECT_TRUE(Logged("message \"2.50\""));
  // In a prompt "#" is a line break and "\#" is a literal "#", so the log shows "Go", a new line
  // and "on#?".
  EXPECT_EQ(Number("show_question", {"Go#on\\#?"}), 0);
  EXPECT_TRUE(Logged("question \"Go\non#?\": \"no\"")) << debug;
  EXPECT_EQ(Number("show_question", {"Sure?"}), 1);

  EXPECT_EQ(Text("get_string", {"Name?", "Bob"}), "Alice");
  EXPECT_TRUE(Logged("text prompt \"Name?\" (default \"Bob\"): \"Alice\""));
  EXPECT_EQ(Text("get_string", {"Name?", 1.5}), "") << "cancel";
  EXPECT_TRUE(Logged("(default \"1.50\")"));

  // Rounding applies to a numeric default, 3.6 to 4, and not to what is typed: 2.5 comes back as
  // it is. The text default "7.25" below is not rounded either.
  EXPECT_EQ(Number("get_integer", {"Count?", 3.6}), 2.5) << "not rounded";
  EXPECT_TRUE(Logged("(default \"4\")"));
  EXPECT_EQ(Number("get_integer", {"Count?", 3.6}), 4) << "cancel: the default, rounded";
  EXPECT_EQ(Number("get_integer", {"Count?", "7.25"}), 7.25) << "cancel: a text default read as a number";

  // A missing text shows nothing and takes no answer.
  DialogAnswers_SetText("left\n");
  EXPECT_EQ(Number("get_integer", {"Count?", Arg::Missing()}), 0);
  EXPECT_EQ(Text("get_string", {"Name?", Arg::Missing()}), "");
  EXPECT_EQ(Number("show_message", {Arg::Missing()}), 1);
  EXPECT_STREQ(DialogAnswers_Peek(), "left");
  EXPECT_FALSE(Value_Error_RunAborted());
}

// A modal dialog cannot wait for steps: it takes a line asking for some at
// once, as the answer after the prefix; a line that only looks like one is
// an answer as it stands.
TEST_F(DialogTest, ModalDialogsTakeADelayedAnswerAtOnce) {
  DialogAnswers_SetText("after 30 steps: Alice\nafter 1 step: yes\nafter 3 steps:\nafter x steps: Bob\n");
  // NextDelay looks at the waiting line without taking it, so the get_string that follows still
  // receives "Alice".
  EXPECT_EQ(DialogAnswers_NextDelay(), 30);
  EXPECT_EQ(Text("get_string", {"Name?", "Bob"}), "Alice");
  EXPECT_EQ(DialogAnswers_NextDelay(), 1);
  EXPECT_EQ(Number("show_question", {"Sure?"}), 1);
  EXPECT_EQ(Text("get_string", {"Name?", "Bob"}), "") << "an empty entry";
  // "x" is not a number, so the line has no delay and the prefix stays part of the answer.
  EXPECT_EQ(DialogAnswers_NextDelay(), 0);
  EXPECT_EQ(Text("get_string", {"Name?", "Bob"}), "after x steps: Bob");
}

TEST_F(DialogTest, AsynchronousDialogsDeliverEvent63OneAfterTheOther) {
  // A login answer holds the user name and the password separated by a tab. The seven lines match
  // the seven requests below in order; the call with a numeric argument makes no request and uses
  // up no line.
  DialogAnswers_SetText("Alice\n<cancel>\nno\nyes\nok\nab\tsecret\n<cancel>\n");
  const double first = Number("get_string_async", {"Name?", "Bob"});
  const double second = Number("get_integer_async", {"Count?", 3.6});
  const double q1 = Number("show_question_async", {"Sure?"});
  const double q2 = Number("show_question_async", {"Really?"});
  const double msg = Number("show_message_async", {"Hi"});
  const double login = Number("get_login_async", {"ab", ""});
  const double login2 = Number("get_login_async", {"", ""});
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(Run("get_login_async", {"ab", 2.0}).Kind(), VALUE_UNDEFINED) << "only two texts make a login form";
  EXPECT_TRUE(g_deliveries.empty()) << "shown at the asynchronous pass";
  EXPECT_FALSE(Logged("Dialog answer"));

  Async_ProcessRequests();
  auto id = [](double d) { return ValueText(Value_MakeReal(d)); };
  // A question answered "no" looks the same as a cancelled one: empty result, value 0 and status
  // 0. A message carries just its id and status, and a confirmed login reports status 3 rather
  // than 1.
  const std::vector<Map> want = {
      {{"id", id(first)}, {"result", "Alice"}, {"value", "0"}, {"status", "1"}},
      {{"id", id(second)}, {"result", ""}, {"value", "0"}, {"status", "0"}},
      {{"id", id(q1)}, {"result", ""}, {"value", "0"}, {"status", "0"}},
      {{"id", id(q2)}, {"result", "1"}, {"value", "1"}, {"status", "1"}},
      {{"id", id(msg)}, {"status", "1"}},
      {{"id", id(login)}, {"username", "ab"}, {"password", "secret"}, {"status", "3"}},
      {{"id", id(login2)}, {"username", ""}, {"password", ""}, {"status", "0"}},
  };
  // The size is asserted before the loop because the loop indexes g_deliveries by the positions in
  // want.
  ASSERT_EQ(g_deliveries.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(g_deliveries[i].event, 63);
    EXPECT_EQ(g_deliveries[i].values, want[i]) << i;
  }
  // The prompts were shown in the order they were asked for.
  EXPECT_LT(debug.find("\"Name?\""), debug.find("\"Count?\""));
  EXPECT_TRUE(Logged("(default \"4\")"));
  EXPECT_TRUE(Logged("Finished dialog - IDCANCEL\n"));
  EXPECT_TRUE(Logged("Finished dialog - IDOK\n"));
  EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(DialogTest, ADialogAskedForByAnEventWaitsForTheNextPass) {
  DialogAnswers_SetText("yes\nno\n");
  Number("show_question_async", {"One?"});
  // The lambda captures nothing, so it cannot use the fixture's Run and calls the VM itself.
  // Record runs first, which makes the count 1 during the first event alone; the second event
  // finds 2 and asks for nothing more.
  Async_SetDispatcher([](int event) {
    Record(event);
    if (g_deliveries.size() == 1) {
      int index;
      Code_Function_Find("show_question_async", &index);
      ScriptValue arg = MakeString("Two?"), result = Value_MakeUndefined();
      ScriptValue* args[] = {&arg};
      VM_CallBuiltin(nullptr, nullptr, &result, 1, index, args);
      ReleaseValue(&arg);
      ReleaseValue(&result);
    }
  });
  // This pass delivers "yes" for the first question. The question asked inside that event stays
  // queued, and its "no" arrives with the second pass.
  Async_ProcessRequests();
  ASSERT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(g_deliveries[0].values["status"], "1");
  Async_ProcessRequests();
  ASSERT_EQ(g_deliveries.size(), 2u);
  EXPECT_EQ(g_deliveries[1].values["status"], "0");
}

TEST_F(DialogTest, ChosenFilesAreGrantedAndCancelledOnesAreNot) {
  Sandbox box;
  const std::string outside = box.root + "/elsewhere";
  // The answers in order: a name without extension, one with its own, an empty line, a cancel, a
  // file to open and a file to save. The last keeps its bare name because the pattern "*" offers
  // no extension.
  DialogAnswers_SetText((outside + "/notes\n" + outside + "/pic.png\n\n<cancel>\n" + outside + "/in.txt\n" +
                         outside + "/out\n")
                            .c_str());
  EXPECT_EQ(Text("get_save_filename", {"Text|*.txt;*.text|All|*.*", "notes"}), outside + "/notes.txt")
      << "the first pattern's extension is added";
  EXPECT_EQ(Text("get_save_filename", {"Text|*.txt|All|*.*", "p"}), outside + "/pic.png");
  EXPECT_EQ(Text("get_open_filename", {"All|*.*", ""}), "") << "an empty answer cancels";
  EXPECT_EQ(Text("get_open_filename_ext", {"All|*.*", "", "/tmp", "Pick"}), "");
  EXPECT_EQ(Text("get_open_filename_ext", {"All|*.*", "a", "/tmp", "Pick"}), outside + "/in.txt");
  EXPECT_EQ(Text("get_save_filename_ext", {"Any|*", "b", "/tmp", "Save"}), outside + "/out");
  // The default shown is the folder argument joined to the name argument, "/tmp" and "a".
  EXPECT_NE(box.debugLog.find("open dialog \"Pick\" (default \"/tmp/a\")"), std::string::npos);
  // Only texts open a dialog.
  EXPECT_EQ(Text("get_open_filename", {1.0, "a"}), "");
  // Six dialogs have used up the six answers; the call with a numeric filter opened none and
  // returned "".
  EXPECT_FALSE(DialogAnswers_Available());

  char path[LOADSAVE_PATH_SIZE];
  // A grant covers one exact file for one direction: the saved notes.txt may be written but not
  // read, the opened in.txt may be read, and other.txt in the same folder gets nothing.
  EXPECT_TRUE(LoadSave_SavePath(path, sizeof path, (outside + "/notes.txt").c_str()));
  EXPECT_EQ(std::string(path), outside + "/notes.txt");
  EXPECT_TRUE(LoadSave_BundlePath(path, sizeof path, (outside + "/in.txt").c_str()));
  EXPECT_FALSE(LoadSave_BundlePath(path, sizeof path, (outside + "/notes.txt").c_str()))
      << "a save grant does not open for reading";
  EXPECT_FALSE(LoadSave_SavePath(path, sizeof path, (outside + "/other.txt").c_str()));
  EXPECT_TRUE(NameList_Matches(LoadSave_SaveList, (outside + "/out").c_str()));
}

TEST_F(DialogTest, ARelativeAnswerIsTakenFromTheCurrentFolder) {
  Sandbox box;
  // The path is also normalised: "sub/.." cancels out, leaving level.map directly in the game
  // folder.
  DialogAnswers_SetText("sub/../level.map\n");
  EXPECT_EQ(Text("get_open_filename", {"Maps|*.map", ""}), box.game + "/level.map");
}

TEST_F(DialogTest, DefaultExtensionComesFromTheFirstPattern) {
  // Just the first pattern of the first filter counts. "*.txt;*.text" gives "txt", while "*.*" and
  // "*" give no extension even when a later filter names one.
  const std::pair<const char*, const char*> cases[] = {
      {"Text|*.txt|All|*.*", "txt"}, {"Text|*.txt;*.text", "txt"}, {"All|*.*", ""},
      {"Any|*|Text|*.txt", ""},      {"", ""},                     {"Images|*.png;*.jpg", "png"},
  };
  for (const auto& c : cases) EXPECT_EQ(DialogUI_DefaultExtension(c.first), c.second) << c.first;
}

TEST_F(DialogTest, AnUnansweredDialogInAHeadlessRunFailsTheRunNamingItsPrompt) {
  testing::internal::CaptureStderr();
  // No answers have been set. The built-in still returns 0 to its caller, and the failure shows in
  // the abort flag and on standard error.
  EXPECT_EQ(Number("show_question", {"Play as Kanna?"}), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Value_Error_RunAborted());
  EXPECT_NE(err.find("No answer for the question \"Play as Kanna?\" in a headless run"), std::string::npos) << err;
  EXPECT_TRUE(LogHas(log, "FATAL ERROR"));
}

// Each row gives the answer file, the fatal argument of show_error, whether the run must end up
// aborted and whether an answer must remain unread. In the fatal row "ignore" is used up although
// the run aborts all the same.
TEST_F(DialogTest, TheErrorFormAbortsHeadlessUnlessAnswerIgnore) {
  struct Case {
    const char* answers;
    bool fatal;
    bool aborted;
    bool answerLeft;
  };
  const Case cases[] = {
      {"", false, true, false},         // no answer: Abort
      {"ignore\n", false, false, false},
      {"abort\n", false, true, false},
      {"ignore\n", true, true, false},  // a fatal error cannot be ignored
      {"Alice\n", false, true, true},   // an answer for another dialog is left alone
  };
  for (const Case& c : cases) {
    // Clears the abort left by the previous row; otherwise the "ignore" row, which expects no
    // abort, would fail after the first one.
    ClearErrors();
    DialogAnswers_SetText(c.answers);
    testing::internal::CaptureStderr();
    Run("show_error", {"Something broke", c.fatal ? 1.0 : 0.0});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Value_Error_RunAborted(), c.aborted) << c.answers;
    EXPECT_NE(err.find("Something broke"), std::string::npos) << "the text goes to standard error";
    EXPECT_EQ(DialogAnswers_Available(), c.answerLeft) << c.answers;
  }
}

TEST_F(DialogTest, BuiltinsWithoutEffectAnswerAndLog) {
  struct Case {
    const char* name;
    std::initializer_list<Arg> args;
    const char* console;
    const char* result;  // "u" undefined, "" empty text, else a number
  };
  const Case cases[] = {
      {"show_message_ext", {"a", "b", "c", "d"}, "show_message_ext(str,but1,but2,but3) not impleneted\n", "1"},
      {"show_menu", {"a", 0.0}, "show_menu(str,default) not implemented.\n", "0"},
      {"get_directory", {"a"}, "get_directory(dname) not implemented.\n", ""},
      {"load_info", {"a"}, "load_info(str) not supported\n", "0"},
      {"message_size", {1.0, 2.0}, "message_size(w,h)not impleneted\n", "u"},
      {"splash_show_image", {"a", 1.0}, nullptr, "u"},
  };
  for (const Case& c : cases) {
    // Emptied for each row because the console text is compared whole, not searched. The spelling
    // of the expected messages is therefore part of the test.
    debug.clear();
    const ScriptValue& r = Run(c.name, c.args);
    if (c.console) {
      EXPECT_EQ(debug, c.console) << c.name;
    }
    if (std::string(c.result) == "u") {
      EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
    } else if (!*c.result) {
      // An empty expected result checks that a string came back, not what it contains.
      EXPECT_EQ(r.Kind(), VALUE_STRING) << c.name;
    } else {
      EXPECT_EQ(r.real, std::stod(c.result)) << c.name;
    }
  }
}

}  // namespace
