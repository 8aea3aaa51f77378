// The store services against the project's test store, loaded through the
// same loading path a real back end would take: every family, the
// asynchronous results arriving as event 69 inside the pump, and the faults
// the runner must not repeat (a write size past its text, a result naming an
// index or request the runner does not hold).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Data/Data_Folders.h"
#include "Data/Data_TestHeader.h"
#include "Function/Function_TestSupport.h"
#include "Function/Function_Steam.h"
#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "IO/IO_Async.h"
#include "Run/Run_Header.h"
#include "Steam/Steam_Main.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace fs = std::filesystem;

namespace {

using Event = std::map<std::string, std::string>;
// The dispatcher is a plain function with no room for a context pointer, so Capture reaches the
// running test's events through this global. SetUp points it at the fixture's vector and TearDown
// clears it; Capture does not check it for null.
std::vector<Event>* g_events = nullptr;

// Turns a value into text so that whole events can be compared as strings. The "i" in front of
// 64-bit integers keeps their kind visible: the id 4242 reads "i4242", while the real 1234 reads
// "1234". Seventeen significant digits are enough to tell any two doubles apart.
std::string Text(const ScriptValue& v) {
  char buffer[64];
  switch (v.Kind()) {
    case VALUE_STRING: return v.str ? v.str : "";
    case VALUE_INT64: std::snprintf(buffer, sizeof buffer, "i%lld", static_cast<long long>(v.v64)); return buffer;
    default: std::snprintf(buffer, sizeof buffer, "%.17g", v.real); return buffer;
  }
}

// Copies a map into plain strings, so a test can look at an event after the maps behind it are
// gone. An index that names no map gives an empty event.
Event Read(int32_t index) {
  Event event;
  CDS_Map* map = DsMap_Get(index);
  if (!map) return event;
  for (DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
    const std::string key = Text(n->entry.key);
    if (key == "results_list") {
      // The value under this key is a list index held as a real. Each list element is in turn the
      // index of a map, read by calling Read again, and the titles are joined with a semicolon
      // after each one: a single result called "My level" gives "My level;". A missing list gives
      // an empty string.
      CDS_List* list = DsList_Get(static_cast<int32_t>(n->entry.value.real));
      std::string titles;
      for (int32_t i = 0; list && i < list->Size(); ++i)
        titles += Read(static_cast<int32_t>(list->Get(i)->real))["title"] + ";";
      event[key] = titles;
      continue;
    }
    event[key] = Text(n->entry.value);
  }
  return event;
}

// Stands in for the game's event handler. It copies the map at AsyncLoadIndex while the event is
// being delivered, and adds the event number under "#", so tests can check for 69 next to the
// map's own keys.
void Capture(int number) {
  Event event = Read(AsyncLoadIndex);
  event["#"] = std::to_string(number);
  g_events->push_back(event);
}

}  // namespace

// Fixture that joins the runner and the test store. SetUp prepares the paths, the captured log and
// the dispatcher but does not start the services; a test does that through Start or
// Function_Steam_Register, which leaves it time to arrange store data or a failure first.
class SteamStore : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debug);
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vx_store_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // Opening one library file twice in a process gives a single copy of it, so the TestStore_
    // functions found through this handle act on the same state the runner sees when it loads the
    // path set below.
    store = dlopen(VX_STEAM_TEST_STORE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(store, nullptr) << dlerror();
    Control<void (*)()>("TestStore_Reset")();
    Steam_SetAppIdFolder(folder.c_str());
    Steam_SetLibraryPath(VX_STEAM_TEST_STORE);
    Steam_ResetForTests();
    g_events = &events;
    Async_SetDispatcher(Capture);
    ASSERT_TRUE(UseSteamAppId(480));
  }
  // Runs even when an assertion in SetUp failed. The runner lets go of the back end first, while
  // the store is still loaded, and the dispatcher is removed before g_events is cleared so that no
  // event can reach a null vector.
  void TearDown() override {
    Steam_ResetForTests();
    Async_FreeAll();
    // The results' lists and maps handed to the events are the game's to free.
    DS_FreeAll();
    Async_SetDispatcher(nullptr);
    g_events = nullptr;
    Data_Reset();  // the Steam id the game's header gave
    Steam_SetLibraryPath(nullptr);
    Steam_SetAppIdFolder(nullptr);
    // The handle is null if SetUp stopped before or at dlopen. TestStore_Free lives in the
    // library, so it has to be called before the library is closed.
    if (store) {
      Control<void (*)()>("TestStore_Free")();
      dlclose(store);
    }
    fs::remove_all(folder);
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    BuiltinTest::TearDown();
  }

  // Finds a control function of the store by name. F is the full function pointer type and nothing
  // compares it with the library's definition, so it must match that exactly. A name that is not
  // found is recorded as a test failure under that name.
  template <typename F>
  F Control(const char* name) {
    auto f = reinterpret_cast<F>(dlsym(store, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }

  // One step: the pump, then the asynchronous pass.
  void Step() {
    // The order matters: results picked up by the pump are delivered as events by the pass that
    // follows, so one Step is enough for a request already sent to the store. Work that sends a
    // second request on receiving the first answer needs another Step.
    Steam_Tick();
    Async_ProcessRequests();
  }

  // The assertion ends only this helper, not the test that called it. Tests that examine the time
  // before the stats arrive register the functions themselves and skip this.
  void Start() {
    Function_Steam_Register();
    ASSERT_TRUE(Steam_IsInitialised()) << debug;
    Step();  // the stats arrive
  }

  // Makes a string argument and keeps it in owned, so callers pass it straight into a call and
  // never release it themselves.
  ScriptValue Str(const char* text) {
    ScriptValue v = MakeString(text);
    owned.push_back(v);
    return v;
  }
  // Workshop ids and handles are passed as 64-bit integers because a real holds whole numbers
  // exactly only up to 2^53.
  static ScriptValue Id(int64_t value) {
    ScriptValue v = Value_MakeUndefined();
    Value_SetInt64(&v, value);
    return v;
  }
  // Calls a built-in and also checks that it answered with a real. Calls that answer with a 64-bit
  // integer, such as those creating update or query handles, go through Call directly.
  double R(const char* name, std::initializer_list<ScriptValue> args) {
    const ScriptValue& r = Call(name, args);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.real;
  }
  std::string S(const char* name, std::initializer_list<ScriptValue> args) {
    const ScriptValue& r = Call(name, args);
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.str ? r.str : "";
  }
  // Gives the first event of that type, or null. The pointer leads into the events vector, so it
  // may dangle once another event is captured or the vector is cleared; tests finish with it
  // before the next Step.
  const Event* EventOfType(const std::string& type) const {
    for (const Event& e : events)
      if (e.count("event_type") && e.at("event_type") == type) return &e;
    return nullptr;
  }
  bool Logged(const std::string& text) const { return debug.find(text) != std::string::npos; }

  std::string debug, folder;
  void* store = nullptr;
  std::vector<Event> events;
  std::vector<ScriptValue> owned;

 public:
  // The argument strings outlive TearDown and are released only when the fixture object itself is
  // destroyed.
  ~SteamStore() override {
    for (ScriptValue& v : owned) ReleaseValue(&v);
  }
};

TEST_F(SteamStore, StartsThroughTheLibraryAndShutsDown) {
  Function_Steam_Register();
  EXPECT_TRUE(Steam_IsInitialised()) << debug;
  EXPECT_EQ(R("steam_initialised", {}), 1);
  EXPECT_TRUE(Logged("Steam_Init\n"));
  EXPECT_TRUE(Logged("test store: warnings go here\n"));  // the warning hook
  EXPECT_TRUE(Logged("Found 0 subscribed items\n"));
  EXPECT_TRUE(Control<bool (*)()>("TestStore_Hooked")());
  EXPECT_EQ(R("steam_stats_ready", {}), 0);  // asked for, not yet arrived
  Step();
  EXPECT_EQ(R("steam_stats_ready", {}), 1);
  EXPECT_TRUE(Logged("Received stats and achievements from Steam\n"));
  Steam_Shutdown();
  EXPECT_FALSE(Steam_IsInitialised());
  EXPECT_TRUE(Logged("Steam_Shutdown\n"));
  EXPECT_EQ(R("steam_initialised", {}), 0);
  // After shutdown the answer is -1 even though SetUp gave the game the id 480.
  EXPECT_EQ(R("steam_get_app_id", {}), -1);
}

TEST_F(SteamStore, FailingStartLeavesTheServicesOff) {
  Control<void (*)(bool)>("TestStore_SetInitFails")(true);
  Function_Steam_Register();
  EXPECT_FALSE(Steam_IsInitialised());
  EXPECT_TRUE(Logged("SteamAPI_Init() failed\n")) << debug;
  EXPECT_TRUE(Logged("SteamInit failed: ")) << debug;
  EXPECT_EQ(R("steam_get_user_account_id", {}), -1);
}

TEST_F(SteamStore, LibraryWithoutTheEntryPointsIsRefused) {
  Steam_SetLibraryPath(VX_EXT_TEST_LIBRARY);  // loads, but is no store back end
  Function_Steam_Register();
  EXPECT_FALSE(Steam_IsInitialised());
  // Both names are reported, so the lookup carries on after the first missing function and only
  // then gives up on the library.
  EXPECT_TRUE(Logged("ERROR: Failed to find function SteamAPI_Init error ")) << debug;
  EXPECT_TRUE(Logged("ERROR: Failed to find function SteamAPI_UnregisterCallResult error ")) << debug;
  EXPECT_TRUE(Logged("SteamInit failed: Failed to find steam api functions\n")) << debug;
  EXPECT_EQ(R("steam_initialised", {}), 0);
}

TEST_F(SteamStore, UserOverlayAndScreenshots) {
  Start();
  EXPECT_EQ(S("steam_get_persona_name", {}), "Tester");
  EXPECT_EQ(R("steam_is_user_logged_on", {}), 1);
  EXPECT_EQ(R("steam_get_user_account_id", {}), 0x42);
  // This id needs 57 bits, and doubles of that size lie 16 apart, so the final 0x42 becomes 0x40.
  // The expected value goes through the same cast and therefore rounds the same way. The account
  // id above is the low 32 bits, which fit exactly.
  EXPECT_EQ(R("steam_get_user_steam_id", {}), static_cast<double>(0x0110000100000042ull));
  EXPECT_EQ(R("steam_get_app_id", {}), 480);
  EXPECT_EQ(R("steam_is_overlay_enabled", {}), 1);
  // The fraction is cut off, not rounded: 5.9 selects dialog 5, the last one accepted. Rounding
  // would give 6, which is refused just below along with -1.
  EXPECT_EQ(R("steam_activate_overlay", {Value_MakeReal(5.9)}), 1);
  EXPECT_STREQ(Control<const char* (*)()>("TestStore_OverlayDialog")(), "Achievements");
  EXPECT_EQ(R("steam_activate_overlay", {Value_MakeReal(6)}), 0);
  EXPECT_EQ(R("steam_activate_overlay", {Value_MakeReal(-1)}), 0);

  EXPECT_EQ(R("steam_is_overlay_activated", {}), 0);
  Control<void (*)(bool)>("TestStore_PostOverlay")(true);
  EXPECT_EQ(R("steam_is_overlay_activated", {}), 0);  // only inside the pump
  Step();
  EXPECT_EQ(R("steam_is_overlay_activated", {}), 1);
  EXPECT_TRUE(Logged("Steam overlay now active\n"));
  Control<void (*)(bool)>("TestStore_PostOverlay")(false);
  Step();
  EXPECT_EQ(R("steam_is_overlay_activated", {}), 0);
  EXPECT_TRUE(Logged("Steam overlay now inactive\n"));

  // Two requests before the game asks are one.
  Control<void (*)()>("TestStore_PostScreenshotRequest")();
  Control<void (*)()>("TestStore_PostScreenshotRequest")();
  Step();
  // Reading the flag clears it, so the second call answers 0.
  EXPECT_EQ(R("steam_is_screenshot_requested", {}), 1);
  EXPECT_EQ(R("steam_is_screenshot_requested", {}), 0);
  EXPECT_EQ(R("steam_send_screenshot", {Str("no such shot.png"), Value_MakeReal(4), Value_MakeReal(3)}), -1);
  EXPECT_TRUE(Logged("steam_send_screenshot: failed to find file no such shot.png\n"));
}

TEST_F(SteamStore, StatsAndAchievementsAreStoredByThePump) {
  Function_Steam_Register();
  // Before the stats arrive nothing changes and nothing is stored later.
  EXPECT_EQ(R("steam_set_achievement", {Str("WIN")}), 0);
  // The first step brings the stats. The second gives a change that had wrongly been kept a chance
  // to be stored, which the zero count then rules out.
  Step();
  Step();
  EXPECT_EQ(Control<int32_t (*)()>("TestStore_StoreCalls")(), 0);

  EXPECT_EQ(R("steam_set_achievement", {Str("WIN")}), 1);
  EXPECT_EQ(R("steam_get_achievement", {Str("WIN")}), 1);
  EXPECT_EQ(R("steam_clear_achievement", {Str("WIN")}), 1);
  EXPECT_EQ(R("steam_get_achievement", {Str("WIN")}), 0);
  // A name the store does not know answers 0, the same as an achievement that is not yet earned.
  EXPECT_EQ(R("steam_get_achievement", {Str("NEVER")}), 0);
  EXPECT_EQ(R("steam_set_stat_int", {Str("kills"), Value_MakeReal(6.5)}), 1);
  EXPECT_EQ(R("steam_get_stat_int", {Str("kills")}), 6);  // halves to even
  EXPECT_EQ(R("steam_set_stat_float", {Str("dist"), Value_MakeReal(1.25)}), 1);
  EXPECT_EQ(R("steam_get_stat_float", {Str("dist")}), 1.25);
  // The average is the count divided by the session length: 30 over 60 gives 0.5.
  EXPECT_EQ(R("steam_set_stat_avg_rate", {Str("rate"), Value_MakeReal(30), Value_MakeReal(60)}), 1);
  EXPECT_EQ(R("steam_get_stat_avg_rate", {Str("rate")}), 0.5);
  Step();
  EXPECT_EQ(Control<int32_t (*)()>("TestStore_StoreCalls")(), 1);  // one store for every change
  EXPECT_TRUE(Logged("StoreStats called\n"));
  // The store's answer to the request arrives one step later. Nothing has changed since, so the
  // call count stays at 1.
  Step();
  EXPECT_TRUE(Logged("StoreStats - success\n"));
  EXPECT_TRUE(Logged("achievement store SUCCESS\n"));
  EXPECT_EQ(Control<int32_t (*)()>("TestStore_StoreCalls")(), 1);

  // A reset counts as a change too: the next step stores once more and the count goes from 1 to 2.
  EXPECT_EQ(R("steam_reset_all_stats_achievements", {}), 1);
  EXPECT_EQ(R("steam_get_stat_int", {Str("kills")}), 0);
  Step();
  EXPECT_EQ(Control<int32_t (*)()>("TestStore_StoreCalls")(), 2);

  // A stats record for another game is ignored.
  debug.clear();
  // The record names game 999 while this one runs as 480. The log is emptied first because the
  // earlier, genuine record already wrote the words being searched for.
  Control<void (*)(uint64_t, int32_t)>("TestStore_PostStatsReceived")(999, 1);
  Step();
  EXPECT_FALSE(Logged("Received stats"));
}

TEST_F(SteamStore, CloudFilesAndTheWriteSizeClamp) {
  Start();
  EXPECT_EQ(R("steam_is_cloud_enabled_for_app", {}), 1);
  EXPECT_EQ(R("steam_file_exists", {Str("save.txt")}), 0);
  EXPECT_EQ(S("steam_file_read", {Str("save.txt")}), "");
  EXPECT_TRUE(Logged("File read failed: file does not exist\n"));
  // A size past the text writes the text and nothing beyond it.
  EXPECT_EQ(R("steam_file_write", {Str("save.txt"), Str("hello"), Value_MakeReal(100000)}), 1);
  EXPECT_EQ(Control<int32_t (*)(const char*)>("TestStore_CloudSize")("save.txt"), 5);
  EXPECT_EQ(R("steam_file_size", {Str("save.txt")}), 5);
  EXPECT_EQ(S("steam_file_read", {Str("save.txt")}), "hello");
  EXPECT_EQ(R("steam_file_write", {Str("part.txt"), Str("hello"), Value_MakeReal(3)}), 1);
  EXPECT_EQ(S("steam_file_read", {Str("part.txt")}), "hel");
  EXPECT_EQ(R("steam_file_persisted", {Str("part.txt")}), 1);
  // The space in use is 5 bytes for save.txt plus 3 for part.txt.
  EXPECT_EQ(R("steam_get_quota_total", {}) - R("steam_get_quota_free", {}), 8);
  EXPECT_EQ(R("steam_file_delete", {Str("part.txt")}), 1);
  EXPECT_EQ(R("steam_file_exists", {Str("part.txt")}), 0);
  EXPECT_EQ(R("steam_file_delete", {Str("part.txt")}), 0);

  EXPECT_EQ(R("steam_file_share", {Str("missing")}), 0);
  EXPECT_TRUE(Logged("File share failed: \"missing\" does not exist, must write first\n"));
  // The 1 says only that sharing has started; success is logged when the result arrives in the
  // next step.
  EXPECT_EQ(R("steam_file_share", {Str("save.txt")}), 1);
  Step();
  EXPECT_TRUE(Logged("File share success\n"));

  // Publishing: the share, then the publish, then idle again.
  EXPECT_EQ(R("steam_publish_workshop_file", {Str("save.txt"), Str(""), Str("t"), Str("d")}), 1);
  EXPECT_EQ(R("steam_publish_workshop_file", {Str("save.txt"), Str(""), Str("t"), Str("d")}), 0);
  EXPECT_TRUE(Logged("Workshop publish already in progress...\n"));
  // Publishing takes two answers. The first step delivers the share result, which sends the
  // publish request, and the second delivers the publish result.
  Step();
  Step();
  EXPECT_TRUE(Logged("workshop publish success\n")) << debug;
  EXPECT_EQ(R("steam_publish_workshop_file", {Str("nope"), Str(""), Str("t"), Str("d")}), 0);
  EXPECT_TRUE(Logged("Write file \"nope\" to remote storage first\n"));
  EXPECT_TRUE(events.empty());  // cloud results raise no event
}

TEST_F(SteamStore, LeaderboardsUploadAndDownloadAsEvent69) {
  auto addUser = Control<void (*)(uint64_t, const char*)>("TestStore_AddUser");
  auto addScore = Control<void (*)(const char*, uint64_t, int32_t)>("TestStore_AddScore");
  // The quote and the backslash in this name check that the entries text escapes both, since they
  // would otherwise break the JSON. Scores can be added before Start because they go straight into
  // the store.
  addUser(7, "Quote\"Back\\slash");
  addUser(8, "Bea");
  addScore("High", 7, 500);
  addScore("High", 8, 300);
  Start();
  // An upload and a download before the board is known start one find; the
  // download, the newer, is sent first.
  EXPECT_EQ(R("steam_upload_score", {Str("High"), Value_MakeReal(400)}), 1);
  const double download = R("steam_download_scores", {Str("High"), Value_MakeReal(1), Value_MakeReal(10)});
  EXPECT_GE(download, 0);
  // This step delivers the answer to the find, and the waiting requests go out from there. Their
  // own answers need the second Step below.
  Step();
  EXPECT_TRUE(Logged("found leaderboard: High\n")) << debug;
  // Positions in the log stand in for the sending order, which the events alone would not show.
  const size_t getAt = debug.find("Sending queued LB get: High");
  const size_t postAt = debug.find("Sending queued LB post: High, 400 \n");
  ASSERT_NE(getAt, std::string::npos) << debug;
  ASSERT_NE(postAt, std::string::npos);
  EXPECT_LT(getAt, postAt);
  EXPECT_TRUE(events.empty());  // records arrive only inside the pump
  Step();
  const Event* up = EventOfType("leaderboard_upload");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->at("#"), "69");
  EXPECT_EQ(up->at("lb_name"), "High");
  EXPECT_EQ(up->at("success"), "1");
  EXPECT_EQ(up->at("updated"), "1");
  EXPECT_EQ(up->at("post_id"), "1");
  EXPECT_EQ(up->at("score"), "400");
  EXPECT_EQ(up->count("id"), 0u);
  const Event* down = EventOfType("leaderboard_download");
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->at("#"), "69");
  EXPECT_EQ(down->at("id"), Text(Value_MakeReal(download)));
  EXPECT_EQ(down->at("status"), "0");
  // Only the scores 500 and 300 are there. Had the upload gone first, Tester's 400 would have made
  // three entries and taken rank 2.
  EXPECT_EQ(down->at("num_entries"), "2");
  // The download was sent before the upload landed.
  EXPECT_EQ(down->at("entries"),
            "{\n\"entries\": [\n"
            "{ \"name\":\"Quote\\\"Back\\\\slash\" , \"score\":500 , \"rank\":1 },\n"
            "{ \"name\":\"Bea\" , \"score\":300 , \"rank\":2 }\n"
            "]}");

  // Attached data: a buffer whose position is 5 uploads 2 words.
  events.clear();
  const int buffer = Buffer_Create(16, 1, 1);
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  Buffer_Get(buffer)->WriteBytes(bytes, 1, 5);
  // Attached data travels in whole 4-byte words, so 5 bytes are rounded up to 2 words, or 8 bytes.
  // The last three are zero, and the base64 text expected below is 1 2 3 4 5 0 0 0.
  EXPECT_EQ(R("steam_upload_score_buffer", {Str("High"), Value_MakeReal(900), Value_MakeReal(buffer)}), 2);
  Step();
  // The board is known by now and the upload has been answered, so the 900 already counts. Asking
  // for ranks 1 to 1 leaves just that entry.
  const double again = R("steam_download_scores", {Str("High"), Value_MakeReal(1), Value_MakeReal(1)});
  Step();
  Step();
  const Event* top = nullptr;
  // The type must be tested first: upload events carry no "id", and at() throws on a missing key.
  // The id then separates this download from others of the same type.
  for (const Event& e : events)
    if (e.at("event_type") == "leaderboard_download" && e.at("id") == Text(Value_MakeReal(again))) top = &e;
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->at("entries"),
            "{\n\"entries\": [\n{ \"name\":\"Tester\" , \"score\":900 , \"rank\":1, \"data\":\"AQIDBAUAAAA=\" }\n]}");
}

TEST_F(SteamStore, LeaderboardFaults) {
  Start();
  // A board that does not exist: the queued download ends with status -1,
  // the queued upload vanishes.
  EXPECT_EQ(R("steam_upload_score", {Str("Nowhere"), Value_MakeReal(1)}), 1);
  R("steam_download_scores", {Str("Nowhere"), Value_MakeReal(1), Value_MakeReal(5)});
  Step();
  EXPECT_TRUE(Logged("Failed to find leaderboard \"Nowhere\"\n"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].at("status"), "-1");
  // A failed download carries the plain text "0" here, not the JSON list that a successful one
  // has.
  EXPECT_EQ(events[0].at("entries"), "0");
  // A download whose record claims more entries than it holds lists what
  // the store answers and stops at 100.
  events.clear();
  EXPECT_EQ(R("steam_create_leaderboard", {Str("Empty"), Value_MakeReal(2), Value_MakeReal(1)}), 1);
  Step();
  // The board is empty and 250 ranks are asked for. The runner's walk is capped at 100, the number
  // in the log line, while num_entries and the list show that none of those gave an entry.
  R("steam_download_scores", {Str("Empty"), Value_MakeReal(1), Value_MakeReal(250)});
  Step();
  Step();
  const Event* e = EventOfType("leaderboard_download");
  ASSERT_NE(e, nullptr) << debug;
  EXPECT_EQ(e->at("num_entries"), "0");
  EXPECT_EQ(e->at("entries"), "{\n\"entries\": [\n]}");
  EXPECT_TRUE(Logged("got scores for lb:Empty 100 entries\n")) << debug;
  // Not logged on.
  Control<void (*)(bool)>("TestStore_SetLoggedOn")(false);
  // The two refusals differ: an upload answers -1, creating a board answers 0.
  EXPECT_EQ(R("steam_upload_score", {Str("Empty"), Value_MakeReal(1)}), -1);
  EXPECT_EQ(R("steam_create_leaderboard", {Str("Empty"), Value_MakeReal(2), Value_MakeReal(1)}), 0);
  EXPECT_TRUE(Logged("Upload score failed: must be logged on\n"));
}

TEST_F(SteamStore, WorkshopItemCreatedUpdatedAndQueried) {
  Start();
  const double create = R("steam_ugc_create_item", {Value_MakeReal(480), Value_MakeReal(0)});
  Step();
  const Event* created = EventOfType("ugc_create_item");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->at("#"), "69");
  EXPECT_EQ(created->at("id"), Text(Value_MakeReal(create)));
  EXPECT_EQ(created->at("result"), "1");
  EXPECT_EQ(created->at("legal_agreement_required"), "0");
  // The id was captured as text with the "i" prefix of 64-bit integers, so parsing starts one
  // character in.
  const int64_t item = std::strtoll(created->at("published_file_id").c_str() + 1, nullptr, 10);

  const ScriptValue& started = Call("steam_ugc_start_item_update", {Value_MakeReal(480), Id(item)});
  ASSERT_EQ(started.Kind(), VALUE_INT64);
  const ScriptValue update = Id(started.v64);
  EXPECT_EQ(R("steam_ugc_set_item_title", {update, Str("My level")}), 1);
  EXPECT_EQ(R("steam_ugc_set_item_description", {update, Str("Hard")}), 1);
  EXPECT_EQ(R("steam_ugc_set_item_visibility", {update, Value_MakeReal(2)}), 1);
  // A folder that does not exist is refused at once, but the update handle stays usable and the
  // submit below still succeeds.
  EXPECT_EQ(R("steam_ugc_set_item_content", {update, Str("no/such/folder")}), 0);
  EXPECT_TRUE(Logged("ERROR:failed to find content directory no/such/folder\n"));
  const double submit = R("steam_ugc_submit_item_update", {update, Str("first")});
  // Progress is asked for between the submit and the next Step, while the submission is still
  // waiting for its answer. The call fills a map supplied by the caller.
  const double progressMap = DsMap_Create();
  EXPECT_EQ(R("steam_ugc_get_item_update_progress", {update, Value_MakeReal(progressMap)}), 1);
  EXPECT_EQ(Read(static_cast<int32_t>(progressMap))["status_string"], "UploadingContent");
  Step();
  const Event* submitted = EventOfType("ugc_update_item");
  ASSERT_NE(submitted, nullptr);
  EXPECT_EQ(submitted->at("id"), Text(Value_MakeReal(submit)));
  EXPECT_EQ(submitted->at("result"), "1");

  R("steam_ugc_subscribe_item", {Id(item)});
  Step();
  ASSERT_NE(EventOfType("ugc_subscribe_item"), nullptr);
  EXPECT_EQ(R("steam_ugc_num_subscribed_items", {}), 1);
  const double list = DsList_Create();
  EXPECT_EQ(R("steam_ugc_get_subscribed_items", {Value_MakeReal(list)}), 1);
  const double info = DsMap_Create();
  EXPECT_EQ(R("steam_ugc_get_item_install_info", {Id(item), Value_MakeReal(info)}), 1);
  // The size is stored as a real, hence no "i" in front.
  EXPECT_EQ(Read(static_cast<int32_t>(info))["size_on_disk"], "1234");

  // The query: the store claims one more result than it holds; the index
  // past the end is refused and skipped.
  const ScriptValue& made = Call("steam_ugc_create_query_all", {Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(1)});
  ASSERT_EQ(made.Kind(), VALUE_INT64);
  const ScriptValue query = Id(made.v64);
  EXPECT_EQ(R("steam_ugc_query_set_search_text", {query, Str("level")}), 1);
  const double sent = R("steam_ugc_send_query", {query});
  Step();
  const Event* found = EventOfType("ugc_query");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->at("id"), Text(Value_MakeReal(sent)));
  EXPECT_EQ(found->at("result"), "1");
  // One title for two claimed results: the refused index adds no empty entry to the list.
  EXPECT_EQ(found->at("results_list"), "My level;");
  // The test never releases the query itself; the runner has done so once by the time the result
  // is delivered.
  EXPECT_EQ(Control<int32_t (*)()>("TestStore_Released")(), 1);

  R("steam_ugc_request_item_details", {Id(item), Value_MakeReal(60)});
  Step();
  const Event* details = EventOfType("ugc_item_details");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->at("title"), "My level");
  EXPECT_EQ(details->at("description"), "Hard");
  EXPECT_EQ(details->at("visibility"), "2");
  EXPECT_EQ(details->at("cached_data"), "1");

  // An item installed during play.
  Control<void (*)(uint64_t)>("TestStore_PostItemInstalled")(4242);
  Step();
  R("steam_ugc_unsubscribe_item", {Id(item)});
  Step();
  const Event* unsubscribed = EventOfType("ugc_unsubscribe_item");
  ASSERT_NE(unsubscribed, nullptr);
  // The event carries the id as a 64-bit integer, so the expected text needs the same prefix that
  // Text adds.
  EXPECT_EQ(unsubscribed->at("published_file_id"), "i" + std::to_string(item));
  EXPECT_TRUE(Logged("Steam UGC - an item was subscribed (" + std::to_string(item) + ")\n")) << debug;
  EXPECT_TRUE(Logged("Steam UGC - an item was unsubscribed (" + std::to_string(item) + ")\n"));
  const Event* installed = EventOfType("ugc_item_installed");
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->at("published_file_id"), "i4242");
  EXPECT_TRUE(Logged("Workshop Item path: /tmp/workshop/4242\n"));
}

TEST_F(SteamStore, CallsThatDoNotStartAndFailedResults) {
  Start();
  // A call that did not start hands out an id that never answers.
  Control<void (*)()>("TestStore_FailNextCall")();
  EXPECT_GE(R("steam_ugc_create_item", {Value_MakeReal(480), Value_MakeReal(0)}), 0);
  Step();
  EXPECT_TRUE(events.empty());
  // A result that came with the I/O-failure flag reports result 0.
  R("steam_ugc_download", {Id(99), Str("got.bin")});
  // The failure is put on the request after it was sent and before the pump collects its answer.
  // The event still names the destination file, so a game can tell which download failed.
  Control<void (*)()>("TestStore_FailPendingWithIo")();
  Step();
  const Event* e = EventOfType("ugc_download");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->at("result"), "0");
  EXPECT_EQ(e->at("dest_filename"), "got.bin");
  // Requests still waiting at shutdown are released with the back end.
  R("steam_ugc_subscribe_item", {Id(5)});
  Steam_Shutdown();
  EXPECT_EQ(Control<int32_t (*)()>("TestStore_Receivers")(), 0);
}
