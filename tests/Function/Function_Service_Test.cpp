/*
 * Tests the service built-ins against a real window and a throwaway folder, from virtual keys and
 * URLs to digests and the achievement queue. The fixture points the file roots at save and game
 * subfolders, puts the default hooks in place and captures opened URLs and debug text; tests swap
 * in their own input or run hooks where they need known answers. Registering also loads the
 * achievement file, so a test that wants records in it writes them before calling Register.
 * Services_Step drives the pause latch and the sending of achievements, which is why tests step
 * explicitly between a request and its check.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Value/Value_Array.h"
#include "Code/Code_Constant.h"
#include "Function/Function_Service.h"
#include "Function/Function_TestSupport.h"
#include "Platform/Platform_Reset.h"
#include "Platform/Platform_Services.h"
#include "Platform/Platform_Window.h"
#include "Session/Session_CommandLine.h"
#include "Session/Session_ReleaseMode.h"
#include "Support/Support_Data_Structures.h"
#include "Variable/Variable_Names.h"

namespace fs = std::filesystem;

namespace {

// Global because the opener is installed as a plain function, which has no access to the fixture.
// SetUp empties it, so indexes count from the current test's first URL.
std::vector<std::string> g_opened;
void CaptureUrl(const char* text) { g_opened.emplace_back(text); }

// The stream is a temporary that closes at the end of its statement, so the bytes are written out
// before the function returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, the same as an empty one; where the difference matters,
// the test asks fs::exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One record of the achievement cache file.
std::string Record(int32_t type, const std::string& name, uint32_t value) {
  // The layout is the type in four bytes, low byte first, the name with its closing NUL, then the
  // value in four bytes. Record(1, "a", 2) gives 01 00 00 00 61 00 02 00 00 00. Shifting keeps
  // this order on a host of either byte order.
  std::string r;
  for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((static_cast<uint32_t>(type) >> (8 * i)) & 0xFF));
  r += name;
  r.push_back('\0');
  for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return r;
}

}  // namespace

// The hooks, file roots, queue and consoles are shared by the whole process, so SetUp and TearDown
// both reset what a test may have changed.
class ServiceBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // Process id and test name keep parallel runs apart; remove_all then clears what an earlier
    // run with the same id may have left.
    dir = fs::temp_directory_path() / ("vx_services_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    fs::create_directories(dir / "game");
    // The stand-ins (files over these roots, input, the run), whatever an
    // earlier game or test installed.
    Services_InstallFiles(nullptr);
    Services_InstallInput(nullptr);
    Services_InstallRun(nullptr);
    Services_SetFileRoots((dir / "save").c_str(), (dir / "game").c_str());
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debug);
    g_opened.clear();
    Platform_SetUrlOpener(CaptureUrl);
    // A real window: the display's size is its client size.
    ASSERT_TRUE(Window_Create(1280, 720, "services test", 0));
  }
  void TearDown() override {
    // Shutting down writes the achievement file, so it comes while the queue and the file roots
    // are still in place. The folder is removed later for the same reason.
    Services_Shutdown();
    AchievementCache_Clear();
    GameChange_Clear();
    Services_InstallInput(nullptr);
    Services_InstallRun(nullptr);
    Services_SetFileRoots(nullptr, nullptr);
    Platform_Reset();
    DS_FreeAll();
    Variable_Names_Free();
    Code_Constant_Free();
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    fs::remove_all(dir);
    BuiltinTest::TearDown();
  }
  // Kept out of SetUp, because some tests have to prepare files first or need no built-ins at all.
  void Register() {
    Vexa_Functions_Register();
    Function_Win8_Register();
    InitPushFunctions();
  }
  // Turns a string value with a null pointer into "<no text>", which keeps it apart from an empty
  // string. The arguments remain the caller's to release.
  std::string Text(const char* name, std::initializer_list<ScriptValue> args) {
    const ScriptValue& r = Call(name, args);
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.str ? r.str : "<no text>";
  }
  std::string TextOf(const char* name, const char* arg) {
    ScriptValue s = MakeString(arg);
    std::string out = Text(name, {s});
    ReleaseValue(&s);
    return out;
  }

  fs::path dir;
  std::string debug;
};

TEST_F(ServiceBuiltins, VirtualKeysFillTheTableAndStartHidden) {
  Register();
  const ServiceInputHooks* input = Services_Input();
  auto R = Value_MakeReal;
  // Handles count from 1 and table slots from 0, so the key with handle 1 is read back through
  // slot 0.
  EXPECT_EQ(Real("virtual_key_add", {10.7, 20, 30, 40, 65}), 1);
  EXPECT_EQ(input->virtualButtonFlags(0), VIRTUAL_KEY_IN_USE);  // in use, not yet visible
  Real("virtual_key_show", {1});
  EXPECT_EQ(input->virtualButtonFlags(0), VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE);
  Real("virtual_key_hide", {1});
  EXPECT_EQ(input->virtualButtonFlags(0), VIRTUAL_KEY_IN_USE);
  // Fills the remaining slots and asserts that handles come in order. The addition after that
  // finds the table full and gets 0, which is not a valid handle.
  for (int i = 2; i <= VIRTUAL_KEY_SLOTS; ++i) ASSERT_EQ(Real("Vexa_AddVirtualKey", {0, 0, 1, 1, 32}), i);
  EXPECT_EQ(Real("virtual_key_add", {0, 0, 1, 1, 32}), 0);
  // Deleting frees the slot for the next addition.
  Real("virtual_key_delete", {5});
  // Slot 5 is the one free place, so the new key has to get that handle.
  EXPECT_EQ(Real("virtual_key_add", {0, 0, 1, 1, 32}), 5);
  EXPECT_TRUE(log.empty()) << log;

  // Zero is what a failed addition answers, so a script that passes it on unchecked gets this
  // error.
  for (double handle : {0.0, 129.0, -3.0}) {
    Real("virtual_key_show", {handle});
    EXPECT_TRUE(LogHas(log, "Illegal virtual key handle")) << handle;
    ClearErrors();
  }
  // Text is not converted to a number, even when it reads as one.
  ScriptValue s = MakeString("1");
  Call("virtual_key_show", {s});
  EXPECT_TRUE(LogHas(log, "Illegal argument type"));
  ClearErrors();
  Call("virtual_key_add", {R(0), R(0), R(1), R(1)});
  EXPECT_TRUE(LogHas(log, "Illegal argument count"));
  ReleaseValue(&s);
}

namespace {
// Odd positions make the rounding of the GUI conversion visible when they are halved.
int FedX(int device) { return device == 0 ? 301 : 0; }
int FedY(int device) { return device == 0 ? 151 : 0; }
// Reports the left button as held but not as newly pressed, since the flag asked for must be
// MOUSE_DOWN.
bool LeftDown(MouseFlag which, int button, int device) { return which == MOUSE_DOWN && button == 1 && device == 0; }
}  // namespace

TEST_F(ServiceBuiltins, DeviceMouseAndGuiCoordinates) {
  Register();
  EXPECT_EQ(Real("device_mouse_raw_x", {10}), 0);
  EXPECT_EQ(Real("device_mouse_raw_x", {3}), 0);

  // Starts from a copy of the current hooks, so the members not replaced keep working.
  ServiceInputHooks hooks = *Services_Input();
  hooks.deviceX = FedX;
  hooks.deviceY = FedY;
  hooks.mouseFlag = LeftDown;
  Services_InstallInput(&hooks);
  EXPECT_EQ(Real("device_mouse_raw_x", {0}), 301);
  EXPECT_EQ(Real("device_mouse_check_button", {0, 1}), 1);
  EXPECT_EQ(Real("device_mouse_check_button", {0, -1}), 1);   // any
  EXPECT_EQ(Real("device_mouse_check_button", {0, 0}), 0);    // none
  // Button 0 asks whether nothing is held. It is 0 for device 0 above and 1 for device 1, where
  // LeftDown reports no button.
  EXPECT_EQ(Real("device_mouse_check_button", {1, 0}), 1);
  EXPECT_EQ(Real("device_mouse_check_button", {0, 2}), 0);
  EXPECT_EQ(Real("device_mouse_check_button", {0, 4}), 0);
  EXPECT_EQ(Real("device_mouse_check_button_pressed", {0, 1}), 0);

  // Without a GUI size the window position; with one scaled to it.
  EXPECT_EQ(Real("device_mouse_x_to_gui", {0}), 301);
  EXPECT_EQ(Real("display_get_gui_width", {}), 1280);
  EXPECT_EQ(Real("display_set_gui_size", {640, 360}), 0);
  // 301 * 640 / 1280 = 150.5 and 151 * 360 / 720 = 75.5; both lose the fraction.
  EXPECT_EQ(Real("device_mouse_x_to_gui", {0}), 150);
  EXPECT_EQ(Real("device_mouse_y_to_gui", {0}), 75);
  EXPECT_EQ(Real("display_get_gui_width", {}), 640);
  EXPECT_EQ(Real("display_get_gui_height", {}), 360);
  // An unknown device gives undefined here, where device_mouse_raw_x gave 0.
  EXPECT_EQ(Call("device_mouse_x_to_gui", {Value_MakeReal(10)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(log.empty()) << log;
  Call("device_mouse_x_to_gui", {});
  EXPECT_TRUE(LogHas(log, "Too few arguments to device_mouse_x_to_gui()"));
  // Maximising drops the GUI size again.
  EXPECT_EQ(Call("display_set_gui_maximise", {Value_MakeReal(2), Value_MakeReal(3)}).Kind(), VALUE_UNDEFINED);
  // The width falls back to the window's 1280 and the two arguments become the scales. No offsets
  // were passed, so the offset is unset.
  EXPECT_EQ(Real("display_get_gui_width", {}), 1280);
  EXPECT_EQ(GUI_Settings.xScale, 2.0f);
  EXPECT_EQ(GUI_Settings.yScale, 3.0f);
  EXPECT_EQ(GUI_Settings.xOffset, GUI_OFFSET_UNSET);
  // The lookup finds the first registration of the GUI conversions (count 0).
  EXPECT_EQ(Code_Function_GetArgCount([] {
              int i;
              Code_Function_Find("device_mouse_x_to_gui", &i);
              return i;
            }()),
            0);
}

TEST_F(ServiceBuiltins, UrlsOpenThroughThePlatform) {
  Register();
  // The space in the name exercises the percent encoding of file URLs. The file has to exist: text
  // without a protocol is opened as a file when one is found, while missing.txt below is refused.
  WriteFile(dir / "save" / "manual page.html", "x");
  auto open = [this](const char* name, const char* text) {
    ScriptValue s = MakeString(text);
    EXPECT_EQ(Call(name, {s, Value_MakeReal(0), Value_MakeReal(0)}).real, 0);
    ReleaseValue(&s);
  };
  ScriptValue url = MakeString("https://example.org/a");
  EXPECT_EQ(Call("url_open", {url}).real, 0);
  ReleaseValue(&url);
  open("url_open_full", "mailto:someone");
  open("url_open_full", "manual page.html");
  // Asserted before indexing, since a URL that was not opened would leave the vector short.
  ASSERT_EQ(g_opened.size(), 3u);
  EXPECT_EQ(g_opened[0], "https://example.org/a");
  EXPECT_EQ(g_opened[1], "mailto:someone");
  EXPECT_EQ(g_opened[2], "file://" + (dir / "save").string() + "/manual%20page.html");
  EXPECT_TRUE(log.empty()) << log;

  // The upper-case FILE is still recognised as a file address, and a path leading out of the
  // folder gets the same answer as a missing file.
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"C:/missing.txt", "Protocol missing from URL"},  // a drive letter names a file
      {"missing.txt", "Protocol missing from URL"},
      {"FILE:/etc/passwd", "file URI protocol not support."},
      {"../escape", "Protocol missing from URL"},
  };
  for (const auto& r : refused) {
    open("url_open_full", r.text);
    EXPECT_TRUE(LogHas(log, r.message)) << r.text << log;
    ClearErrors();
  }
  // Still the three from above: a refusal reports an error and leaves the opener alone.
  EXPECT_EQ(g_opened.size(), 3u);
  open("url_open_full", "-help:me");  // never handed to the opener as an option
  EXPECT_EQ(g_opened.size(), 3u);
  EXPECT_EQ(Text("url_get_domain", {Value_MakeReal(0)}), "localhost");
  Call("url_open", {Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Illegal argument type"));
}

TEST_F(ServiceBuiltins, DigestsAndBase64) {
  Register();
  EXPECT_EQ(TextOf("md5_string_utf8", ""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(TextOf("md5_string_unicode", "abc"), "ce1473cf80c6b3fda8e3dfc006adc315");  // 61 00 62 00 63 00
  // The UTF-8 pair C3 A9 is U+00E9, which is hashed as the two bytes E9 00.
  EXPECT_EQ(TextOf("md5_string_unicode", "\xC3\xA9"), "ed71e8ffd3d8c47c1a2e22c53cd384aa");
  // A character beyond the basic plane is a surrogate pair.
  EXPECT_EQ(TextOf("sha1_string_unicode", "a\xF0\x9F\x98\x80"), "c2b494aa180c985ac2242d4d9ca4a5dfab2c7872");
  EXPECT_EQ(TextOf("sha1_string_utf8", "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(TextOf("base64_encode", "abc"), "YWJj");
  // Two input bytes fill three characters, and one = pads the group to four.
  EXPECT_EQ(TextOf("base64_encode", "ab"), "YWI=");
  EXPECT_EQ(TextOf("base64_decode", "YWJj"), "abc");
  // The decoded bytes are 61 00 62, so the b behind the NUL is not part of the answer.
  EXPECT_EQ(TextOf("base64_decode", "YQBi"), "a");  // up to the first NUL
  // A wrong argument type gives a string without text and, as the empty log further down shows, no
  // error.
  EXPECT_EQ(Text("md5_string_utf8", {Value_MakeReal(3)}), "<no text>");

  // One file lies under each root, so the digests below show that both folders are searched.
  WriteFile(dir / "save" / "saved.txt", "hello file");
  WriteFile(dir / "game" / "shipped.txt", "hello file");
  EXPECT_EQ(TextOf("md5_file", "saved.txt"), "cf0be5077e7ed25a944c353d77df0f10");
  EXPECT_EQ(TextOf("sha1_file", "shipped.txt"), "03a798d01a518055102dd78f8b411cbd00d7a97b");
  EXPECT_EQ(TextOf("sha1_file", "missing.txt"), "<no text>");
  // A file bigger than one read piece.
  WriteFile(dir / "save" / "big.bin", std::string(5000, 'z'));
  // 32 hex digits show that a digest was produced; its value is not compared.
  EXPECT_EQ(TextOf("md5_file", "big.bin").size(), 32u);
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(ServiceBuiltins, PauseLatchLastsOneStep) {
  Register();
  // Drops what registering wrote, so the exact comparisons below start from nothing.
  debug.clear();
  EXPECT_EQ(Real("os_is_paused", {}), 0);
  Services_RequestPauseEvent();
  EXPECT_EQ(Real("Vexa_OSPauseEvent", {}), 0);  // not before the step
  // The request waits until a step turns it into the paused state, and the following step ends it.
  // A third step has nothing to end and adds no line.
  Services_Step();
  EXPECT_EQ(Real("os_is_paused", {}), 1);
  EXPECT_EQ(debug, "Pause event has been registered for this frame\n");
  Services_Step();
  EXPECT_EQ(Real("os_is_paused", {}), 0);
  Services_Step();
  EXPECT_EQ(debug, "Pause event has been registered for this frame\nPause event has been unregistered\n");
  Call("os_is_paused", {Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Illegal argument count"));
}

TEST_F(ServiceBuiltins, AchievementCacheLoadsWithinTheRecordLimit) {
  std::string file;
  // Types cycle through 1, 2 and 3. The 3000 records must outnumber the limit plus one, or nothing
  // would be cut off.
  for (int i = 0; i < 3000; ++i) file += Record(i % 3 + 1, "ach" + std::to_string(i), static_cast<uint32_t>(i));
  const fs::path path = dir / "save" / "playerachievementcache.dat";
  WriteFile(path, file);
  Register();
  // The load keeps one record more than the limit, and the file is rewritten to match, as the
  // comparison with kept shows. File and memory then agree, so the queue is not dirty.
  EXPECT_EQ(AchievementCache_Count(), ACHIEVEMENT_QUEUE_LIMIT + 1);
  EXPECT_FALSE(AchievementCache_Dirty());
  std::string kept;
  for (int i = 0; i <= ACHIEVEMENT_QUEUE_LIMIT; ++i) kept += Record(i % 3 + 1, "ach" + std::to_string(i), i);
  EXPECT_EQ(ReadFile(path), kept);
  EXPECT_FALSE(AchievementCache_Add(1, "more", 1));
  EXPECT_EQ(Real("achievement_available", {}), 0);
}

TEST_F(ServiceBuiltins, AchievementCacheStopsAtARecordCutShort) {
  const fs::path path = dir / "save" / "playerachievementcache.dat";
  // Three places to be cut off: the 16 bytes are a type and a name without its NUL, 12 of the 14
  // bytes of Record(1, "short", 7) lose half the value, and 2 bytes are half a type. The explicit
  // lengths matter because the literals contain NULs.
  for (const std::string& tail : {std::string("\x01\0\0\0unterminated", 16), Record(1, "short", 7).substr(0, 12),
                                  std::string("\x01\0", 2)}) {
    SCOPED_TRACE(tail.size());
    // 0x3F800000 is stored as 00 00 80 3F, so a mix-up in byte order would show in the value read
    // back.
    WriteFile(path, Record(1, "first", 5) + Record(2, "second", 0x3F800000) + tail);
    AchievementCache_Clear();
    AchievementCache_Load();
    ASSERT_EQ(AchievementCache_Count(), 2);
    EXPECT_STREQ(AchievementCache_Head()->name, "first");
    EXPECT_EQ(AchievementCache_Head()->next->value, 0x3F800000u);
    // Loading also trims the file: the broken tail is gone and the two whole records remain.
    EXPECT_EQ(ReadFile(path), Record(1, "first", 5) + Record(2, "second", 0x3F800000));
  }
  // Without a file nothing is queued; an empty queue writes an empty file.
  AchievementCache_Clear();
  fs::remove(path);
  AchievementCache_Load();
  EXPECT_EQ(AchievementCache_Count(), 0);
  // Writes the file although nothing is queued. TearDown shuts down a second time, so a repeated
  // call has to work.
  Services_Shutdown();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(ServiceBuiltins, AchievementPumpSendsRetriesAndDrops) {
  Register();
  AchievementCache_Add(1, "a", 1);
  AchievementCache_Add(2, "b", 2);
  Services_Step();
  EXPECT_EQ(Achievements_State(), ACH_IDLE);  // nothing is sent while unavailable
  Achievements_SetAvailable(true);
  // Once the service is available, a step starts sending the head, and further steps stay in
  // ACH_SENDING until a result arrives.
  Services_Step();
  EXPECT_EQ(Achievements_State(), ACH_SENDING);
  Services_Step();
  EXPECT_EQ(Achievements_State(), ACH_SENDING);
  Achievements_SendResult(false);
  Services_Step();  // failed: to the tail, wait
  EXPECT_EQ(Achievements_State(), ACH_WAITING);
  // The failed record went behind "b", so one failure does not hold up the rest.
  EXPECT_STREQ(AchievementCache_Head()->name, "b");
  // The wait lasts ACHIEVEMENT_RETRY_STEPS steps; the step after it starts sending "b".
  for (int i = 0; i < ACHIEVEMENT_RETRY_STEPS; ++i) Services_Step();
  EXPECT_EQ(Achievements_State(), ACH_IDLE);
  Services_Step();
  Achievements_SendResult(true);
  Services_Step();  // sent: removed
  EXPECT_EQ(AchievementCache_Count(), 1);
  EXPECT_STREQ(AchievementCache_Head()->name, "a");
  // An unknown type is dropped at once.
  AchievementCache_Clear();
  AchievementCache_Add(9, "odd", 0);
  // One step is enough: type 9 is removed without a result from the service, and the pump then
  // waits as it does after a failure.
  Services_Step();
  EXPECT_EQ(AchievementCache_Count(), 0);
  EXPECT_EQ(Achievements_State(), ACH_WAITING);
}

namespace {
const char* TestExitTarget() { return "/games/hub.win"; }
const char* TestLaunchArgs() { return "level=3"; }
const char* TestConfig() { return "Release"; }
// Answering false makes vxg_player_restarted give 1.
bool NotFirst() { return false; }
void NoOrientations(bool out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = false;
}
// Filled by position. The config, launch argument and exit target functions have the same type, so
// the compiler would not notice two of them swapped.
const ServiceRunHooks kRun = {TestConfig, TestLaunchArgs, NotFirst, TestExitTarget, NoOrientations};
}  // namespace

TEST_F(ServiceBuiltins, GameChangeAndRunFacts) {
  Register();
  // Before a command line or hooks are set, the text facts are strings without text and the
  // restart flag is 0.
  EXPECT_EQ(Text("os_get_config", {}), "<no text>");
  EXPECT_EQ(Text("vxg_player_launch_args", {}), "<no text>");
  EXPECT_EQ(Real("vxg_player_restarted", {}), 0);
  // By default the command line's facts.
  const char* tokens[] = {"varnu", "vozadedi://level=3/", "-exit", "/games/hub.win"};
  CommandLine_SetTokens(4, tokens);
  CommandLine_Parse();
  EXPECT_EQ(Text("vxg_player_launch_args", {}), "level=3");
  Services_SetFirstTurn(false);
  EXPECT_EQ(Real("vxg_player_restarted", {}), 1);
  // Restored so that the 1 expected after kRun is installed comes from NotFirst and not from this
  // flag. Dropping the tokens does the same for level=3.
  Services_SetFirstTurn(true);
  CommandLine_Free();
  CommandLine_Parse();  // no tokens: the run's arguments are dropped
  Services_InstallRun(&kRun);
  EXPECT_EQ(Text("os_get_config", {}), "Release");
  EXPECT_EQ(Text("vxg_player_launch_args", {}), "level=3");
  EXPECT_EQ(Real("vxg_player_restarted", {}), 1);

  WriteFile(dir / "game" / "other.win", "FORM");
  ScriptValue game = MakeString("other.win"), save = MakeString("slot2");
  Call("vxg_player_run", {game, save, Value_MakeReal(0)});  // three arguments: shown, still done
  EXPECT_TRUE(LogHas(log, "Incorrect arguments to player_run()"));
  EXPECT_FALSE(Value_Error_RunAborted());
  // The change is left as a pending request: the game is resolved under the game folder, the save
  // folder under the save root, and the exit target is taken from the run hooks.
  ASSERT_TRUE(GameChange_Request.pending);
  EXPECT_EQ(std::string(GameChange_Request.game), (dir / "game" / "other.win").string());
  EXPECT_EQ(std::string(GameChange_Request.saveFolder), (dir / "save" / "slot2").string());
  EXPECT_STREQ(GameChange_Request.exitTarget, "/games/hub.win");
  ReleaseValue(&game);
  ReleaseValue(&save);
}

TEST_F(ServiceBuiltins, SurfaceReleaseModeTimerAndQueries) {
  Register();
  AppSurface_TrackSize(800, 600);
  EXPECT_EQ(Real("application_surface_is_enabled", {}), 1);
  Real("application_surface_enable", {0});
  EXPECT_EQ(Real("application_surface_is_enabled", {}), 0);
  EXPECT_EQ(AppSurface_Flags.restoreWidth, 800);
  EXPECT_EQ(AppSurface_Flags.restoreHeight, 600);
  // With the surface off, the tracked width drops to 1. A second switch-off must not copy that
  // over the remembered 800.
  AppSurface_TrackSize(1, AppSurface_Flags.height);
  Real("application_surface_enable", {0});  // already off: the remembered size stays
  EXPECT_EQ(AppSurface_Flags.restoreWidth, 800);
  Real("application_surface_draw_enable", {0});
  EXPECT_FALSE(AppSurface_Flags.drawAutomatically);

  const ScriptValue& pos = Call("application_get_position", {});
  ASSERT_EQ(pos.Kind(), VALUE_ARRAY);
  ScriptValue e = Value_MakeUndefined();
  // Element 2 holds the window's width. e starts undefined, receives the element and is released
  // after use.
  EXPECT_TRUE(Value_GetArrayElement(&e, &pos, 2));
  EXPECT_EQ(e.real, 1280);
  ReleaseValue(&e);

  // Mode 1 turns argument checking off and 0 turns it on again, so later tests start with checking
  // in place.
  Real("cvx_release_mode", {1});
  EXPECT_FALSE(Run_ArgumentChecking());
  Real("cvx_release_mode", {0});
  EXPECT_TRUE(Run_ArgumentChecking());

  const double t0 = Real("get_timer", {});
  EXPECT_GE(Real("Vexa_GetTimer", {}), t0);
  EXPECT_EQ(Real("code_is_compiled", {}), 1);
  EXPECT_EQ(Real("display_get_dpi_x", {}), 96);
  EXPECT_EQ(Real("display_get_dpi_y", {}), 96);
  const double map = Real("os_get_info", {});
  EXPECT_GE(map, 0);  // no GL context here: a map without adapters
  EXPECT_TRUE(log.empty()) << log;
  Call("get_timer", {Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Illegal argument count"));
}

TEST_F(ServiceBuiltins, ConstantsAndVariables) {
  // Constants and variables have registrations of their own, so Register is not needed here;
  // TearDown frees both tables.
  Vexa_Functions_RegisterConstants();
  Vexa_Functions_RegisterVariables();
  const struct {
    const char* name;
    double value;
  } constants[] = {{"os_windows", 0}, {"os_linux", 6}, {"os_llvm_winphone", 65543}, {"device_emulator", 256},
                   {"browser_ie_mobile", 10}, {"achievement_challenge_launched", 1011}, {"asset_timeline", 8},
                   {"fb_login_forcing_safari", 5}, {"leaderboard_type_time_mins_secs", 1}};
  for (const auto& c : constants) {
    // None of the listed constants has this value, so a lookup that leaves v alone cannot pass for
    // os_windows, which is 0.
    double v = -12345;
    EXPECT_TRUE(Code_Constant_Find(c.name, &v)) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  // os_type gives 0, the value of os_windows and not the 6 of os_linux. The browser size is that
  // of the window made in SetUp.
  const struct {
    const char* name;
    double value;
  } variables[] = {{"os_type", 0}, {"os_device", -1}, {"os_browser", -1}, {"browser_width", 1280},
                   {"browser_height", 720}};
  for (const auto& var : variables) {
    const BuiltinVariable* b = Variable_BuiltIn_Get(Variable_BuiltIn_Find(var.name));
    ASSERT_NE(b, nullptr) << var.name;
    // A null setter marks the variable as read-only.
    EXPECT_EQ(b->set, nullptr);
    ScriptValue v = Value_MakeUndefined();
    EXPECT_TRUE(b->get(nullptr, ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(v.real, var.value) << var.name;
  }
  ScriptValue v = Value_MakeUndefined();
  // Checked as a range because the value depends on the machine that runs the test.
  Variable_BuiltIn_Get(Variable_BuiltIn_Find("os_version"))->get(nullptr, ARRAY_INDEX_NONE, &v);
  EXPECT_GT(v.real, 65536);  // a kernel of version 1 or later
}
