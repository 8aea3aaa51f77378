// The HTTP client and its built-ins against a server of the test's own on
// 127.0.0.1, driven as the frame loop drives it: the request list's walk,
// once a "step", delivering the result maps as events.
#include "IO/IO_Http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Buffer/Buffer_Table.h"
#include "Value/Value_Text.h"
#include "Function/Function_File.h"
#include "Function/Function_Resource.h"
#include "Function/Function_TestSupport.h"
#include "IO/IO_HttpServer.h"
#include "IO/IO_Sandbox.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_ImageFiles.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Test_Wait.h"

namespace {

using Fields = std::map<std::string, std::string>;

// An event as the scripts saw it: its number, its map as texts, the map of
// response headers, and what the named sprite and background held then.
struct Seen {
  int event;
  Fields map;
  Fields headers;
  int spriteFrames = -1;
  int backgroundWidth = -1;
};
std::vector<Seen> g_seen;

Fields MapFields(int32_t handle) {
  Fields out;
  const CDS_Map* m = handle >= 0 ? DsMap_Get(handle) : nullptr;
  for (const DsMapNode* n = m ? m->FirstNode() : nullptr; n; n = m->NextNode(n)) {
    char* key = nullptr;
    char* value = nullptr;
    Value_ToText(&key, &n->entry.key);
    Value_ToText(&value, &n->entry.value);
    out[key ? key : ""] = value ? value : "";
    MemoryManager_Free(key);
    MemoryManager_Free(value);
  }
  return out;
}

void Capture(int event) {
  Seen s{event, MapFields(AsyncLoadIndex), {}};
  if (s.map.count("response_headers")) s.headers = MapFields(std::stoi(s.map["response_headers"]));
  if (event == ASYNC_EVENT_IMAGE) {
    const int id = std::stoi(s.map["id"]);
    if (Sprite_Exists(id)) s.spriteFrames = Sprite_Data(id)->m_frameCount;
    if (Background_Exists(id)) s.backgroundWidth = Background_Data(id)->GetWidth();
  }
  g_seen.push_back(s);
}

ScriptValue R(double d) { return Value_MakeReal(d); }

// Echoes what it was sent; other paths give fixed replies.
HttpTestReply Echo(const HttpTestRequest& q) {
  HttpTestReply r;
  r.headers = {"X-Test: yes", "X-Twice: first", "X-Twice: second"};
  r.body = q.method + "|" + q.Header("Content-Type") + "|" + q.Header("X-Name") + "|" + q.body;
  return r;
}

class HttpClient : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    m_sandbox = std::make_unique<Sandbox>();
    Function_File_Register();
    Function_Resource_RegisterSprite();
    Function_Resource_RegisterBackground();
    Sprite_Init();
    Background_Init();
    Async_SetDispatcher(Capture);
    g_seen.clear();
  }
  void TearDown() override {
    Async_FreeAll();
    Function_File_Shutdown();
    Async_SetDispatcher(nullptr);
    Sprite_Reset();
    Background_Free();
    Buffer_FreeAll();
    m_sandbox.reset();
    for (ScriptValue& v : m_texts) ReleaseValue(&v);
    BuiltinTest::TearDown();
  }
  ScriptValue Text(const std::string& text) {
    m_texts.push_back(MakeString(text.c_str()));
    return m_texts.back();
  }
  // Steps until done() or the time is up (by default the tests' watchdog,
  // only against hangs).
  template <typename Done>
  bool Pump(Done done, int ms = kTestWatchdogMs) {
    const int64_t end = Timing_Time() + int64_t{ms} * 1000;
    while (Timing_Time() < end) {
      LoadSave_HttpWait(10);
      Async_ProcessRequests();
      if (done()) return true;
    }
    return false;
  }
  // The final event (status other than 1) of an id; null when none came.
  const Seen* Final(double id, int event = ASYNC_EVENT_HTTP) {
    for (const Seen& s : g_seen)
      if (s.event == event && s.map.at("id") == std::to_string(int(id)) && s.map.at("status") != "1") return &s;
    return nullptr;
  }
  const Seen* Await(double id, int event = ASYNC_EVENT_HTTP) {
    Pump([&] { return Final(id, event) != nullptr; });
    return Final(id, event);
  }
  std::unique_ptr<Sandbox> m_sandbox;
  std::vector<ScriptValue> m_texts;
};

// GET, form POST and full requests with text results: the id of the call is
// the id of its event, headers keep their first value, a body is cut at a
// zero byte, and an empty body gives status -1.
TEST_F(HttpClient, TextResults) {
  HttpTestServer server([](const HttpTestRequest& q) {
    HttpTestReply r = Echo(q);
    if (q.path == "/zero") r.body = std::string("ab\0cd", 5);
    if (q.path == "/empty") {
      r.status = 204;
      r.body.clear();
    }
    return r;
  });
  const double get = Call("http_get", {Text(server.Url("/get"))}).real;
  const double post = Call("http_post_string", {Text(server.Url("/post")), Text("a=1&b=2")}).real;
  const double headers = DsMap_Create();
  DsMap_AddString(int32_t(headers), "X-Name", "named");
  const double put = Call("http_request", {Text(server.Url("/put")), Text("PUT"), R(headers), Text("payload")}).real;
  const double zero = Call("http_get", {Text(server.Url("/zero"))}).real;
  const double empty = Call("http_get", {Text(server.Url("/empty"))}).real;
  EXPECT_EQ(post, get + 1);
  EXPECT_EQ(empty, get + 4);

  const Seen* g = Await(get);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->map.at("url"), server.Url("/get"));
  EXPECT_EQ(g->map.at("result"), "GET|||");
  EXPECT_EQ(g->map.at("http_status"), "200");
  EXPECT_EQ(g->map.at("status"), "0");
  EXPECT_EQ(g->headers.at("X-Test"), "yes");
  EXPECT_EQ(g->headers.at("X-Twice"), "first");
  const std::pair<double, const char*> results[] = {
      {post, "POST|application/x-www-form-urlencoded||a=1&b=2"}, {put, "PUT||named|payload"}, {zero, "ab"}};
  for (const auto& [id, want] : results) {
    const Seen* s = Await(id);
    ASSERT_TRUE(s) << want;
    EXPECT_EQ(s->map.at("result"), want);
  }
  const Seen* e = Await(empty);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->map.at("status"), "-1");
  EXPECT_EQ(e->map.at("http_status"), "204");
  // Anything that is not a web address starts nothing.
  for (const char* url : {"ftp://127.0.0.1/x", "HTTP://127.0.0.1/", "file:///etc/hostname"})
    EXPECT_EQ(Call("http_get", {Text(url)}).real, -1) << url;
  DsMap_Destroy(int32_t(headers));
}

// A body into a file of the save area or into a buffer; a buffer with data
// is sent as text instead; a body of another kind starts nothing.
TEST_F(HttpClient, FileAndBufferResults) {
  HttpTestServer server(Echo);
  const double file = Call("http_get_file", {Text(server.Url("/f")), Text("down/got.txt")}).real;
  const Seen* f = Await(file);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->map.at("status"), "0");
  EXPECT_EQ(f->map.at("result"), m_sandbox->save + "/down/got.txt");
  EXPECT_EQ(Sandbox::Read(m_sandbox->save + "/down/got.txt"), "GET|||");

  const int into = Buffer_Create(1, 1, 1);  // grows
  const double toBuffer = Call("http_request", {Text(server.Url("/b")), Text("GET"), R(-1), R(into)}).real;
  const Seen* b = Await(toBuffer);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->map.at("result"), "6");
  EXPECT_EQ(b->map.at("contentLength"), "6");
  EXPECT_EQ(b->map.at("sizeDownloaded"), "6");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(into)->Data()), 6), "GET|||");

  const int text = Buffer_Create(16, 0, 1);
  Buffer_Get(text)->WriteBytes("sent\0rest", 1, 9);
  const double fromBuffer = Call("http_request", {Text(server.Url("/t")), Text("POST"), R(-1), R(text)}).real;
  const Seen* t = Await(fromBuffer);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->map.at("result"), "POST|||sent");

  const double none = Call("http_request", {Text(server.Url("/n")), Text("GET"), R(-1), Value_MakeUndefined()}).real;
  EXPECT_EQ(none, Async_NextId);
  Pump([] { return false; }, 100);
  EXPECT_FALSE(Final(none));
}

// A 404 with a body is a success with its code; a refused connection, a
// server that goes quiet, a body over the cap and a redirect to another
// scheme end with status -1 (the status stays 200 without a response).
TEST_F(HttpClient, ErrorsAndTimeOuts) {
  HttpTestServer server([](const HttpTestRequest& q) {
    HttpTestReply r;
    r.body = "missing";
    if (q.path == "/404") r.status = 404;
    if (q.path == "/quiet") r.hold = true;
    if (q.path == "/huge") {
      r.rawLength = "314572800";
      r.body = "tiny";
    }
    if (q.path == "/elsewhere") {
      r.status = 302;
      r.headers = {"Location: file:///etc/hostname"};
    }
    return r;
  });
  const double missing = Call("http_get", {Text(server.Url("/404"))}).real;
  const double refused =
      Call("http_get", {Text("http://127.0.0.1:" + std::to_string(HttpTest_ClosedPort()) + "/")}).real;
  const double huge = Call("http_get", {Text(server.Url("/huge"))}).real;
  const double elsewhere = Call("http_get", {Text(server.Url("/elsewhere"))}).real;
  const Seen* m = Await(missing);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->map.at("status"), "0");
  EXPECT_EQ(m->map.at("http_status"), "404");
  EXPECT_EQ(m->map.at("result"), "missing");
  const Seen* r = Await(refused);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->map.at("status"), "-1");
  EXPECT_EQ(r->map.at("http_status"), "200");
  EXPECT_EQ(r->map.at("response_headers"), "-1");
  // The short silence time-out once the others are over, so that a loaded
  // machine's slow answer to them is never taken for silence.
  LoadSave_HttpSetTimeouts(2000, 250);
  const double quiet = Call("http_get", {Text(server.Url("/quiet"))}).real;
  for (double id : {quiet, huge, elsewhere}) {
    const Seen* s = Await(id);
    ASSERT_TRUE(s) << id;
    EXPECT_EQ(s->map.at("status"), "-1") << id;
    EXPECT_EQ(s->map.at("result"), "") << id;
  }
}

// Redirects are followed; the result and headers are the final response's.
TEST_F(HttpClient, Redirects) {
  HttpTestServer server([](const HttpTestRequest& q) {
    HttpTestReply r;
    if (q.path == "/old") {
      r.status = 301;
      r.headers = {"Location: /middle", "X-Hop: old"};
    } else if (q.path == "/middle") {
      r.status = 302;
      r.headers = {"Location: /new"};
    } else {
      r.body = "arrived";
      r.headers = {"X-Hop: new"};
    }
    return r;
  });
  const double id = Call("http_get", {Text(server.Url("/old"))}).real;
  const Seen* s = Await(id);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->map.at("result"), "arrived");
  EXPECT_EQ(s->map.at("http_status"), "200");
  EXPECT_EQ(s->headers.at("X-Hop"), "new");
}

// While a body arrives each step raises a progress event: status 1, the
// expected length (-1 when the server sends none) and the bytes so far. The
// server sends the rest of the bodies only once both have shown progress.
TEST_F(HttpClient, ProgressEvents) {
  HttpTestServer server([](const HttpTestRequest& q) {
    HttpTestReply r;
    r.body = std::string(1000, 'a');
    r.pieces = {{-1, std::string(1000, 'b')}, {10, std::string(1000, 'c')}};
    r.contentLength = q.path == "/sized";
    return r;
  });
  const double sized = Call("http_get", {Text(server.Url("/sized"))}).real;
  const double unsized = Call("http_get", {Text(server.Url("/unsized"))}).real;
  const auto progressed = [](double id) {
    for (const Seen& s : g_seen)
      if (s.map.at("id") == std::to_string(int(id)) && s.map.at("status") == "1") return true;
    return false;
  };
  ASSERT_TRUE(Pump([&] { return progressed(sized) && progressed(unsized); }));
  server.Release();
  ASSERT_TRUE(Await(sized));
  ASSERT_TRUE(Await(unsized));
  for (double id : {sized, unsized}) {
    std::vector<int> sizes;
    for (const Seen& s : g_seen)
      if (s.map.at("id") == std::to_string(int(id)) && s.map.at("status") == "1") {
        EXPECT_EQ(s.map.at("contentLength"), id == sized ? "3000" : "-1");
        EXPECT_EQ(s.map.at("url"), server.Url(id == sized ? "/sized" : "/unsized"));
        sizes.push_back(std::stoi(s.map.at("sizeDownloaded")));
      }
    ASSERT_FALSE(sizes.empty()) << id;
    EXPECT_GE(sizes.front(), 1000);
    EXPECT_LT(sizes.front(), 3000);
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_GE(sizes[i], sizes[i - 1]);
    EXPECT_EQ(Final(id)->map.at("result").size(), 3000u);
  }
}

// At most eight transfers run, at most four to one server; the rest wait,
// the oldest first, and start as slots free up.
TEST_F(HttpClient, ConcurrencyLimit) {
  auto held = [](const HttpTestRequest&) {
    HttpTestReply r;
    r.hold = true;
    r.body = "done";
    return r;
  };
  HttpTestServer a(held), b(held), c(held);
  std::vector<double> ids;
  for (int i = 0; i < 10; ++i) {
    HttpTestServer& to = i < HTTP_MAX_PER_SERVER ? a : i < 2 * HTTP_MAX_PER_SERVER ? b : c;
    ids.push_back(Call("http_get", {Text(to.Url("/" + std::to_string(i)))}).real);
  }
  ASSERT_TRUE(Pump([&] { return a.Seen().size() + b.Seen().size() == 8; }));
  Pump([] { return false; }, 100);
  EXPECT_EQ(LoadSave_HttpRunningCount(), 8);
  EXPECT_EQ(LoadSave_HttpWaitingCount(), 2);
  EXPECT_EQ(a.maxOpen.load(), HTTP_MAX_PER_SERVER);
  EXPECT_EQ(b.maxOpen.load(), HTTP_MAX_PER_SERVER);
  EXPECT_TRUE(c.Seen().empty());
  a.Release();
  b.Release();
  c.Release();
  for (double id : ids) {
    const Seen* s = Await(id);
    ASSERT_TRUE(s) << id;
    EXPECT_EQ(s->map.at("result"), "done");
  }
  EXPECT_LE(a.maxOpen.load() + b.maxOpen.load() + c.maxOpen.load(), 8 + 2);
  EXPECT_LE(c.maxOpen.load(), 2);
}

// Eight requests to one server that announces 100 MB and trickles: four
// run and four wait, so a request to another server behind them starts at
// once and is answered while they still run, and the bodies hold what
// arrived (each block grows with its bytes), not what was announced.
TEST_F(HttpClient, ATricklingServerTakesNeitherEverySlotNorItsAnnouncedSize) {
  HttpTestServer trickle([](const HttpTestRequest&) {
    HttpTestReply r;
    r.rawLength = "100000000";
    r.endless = std::string(1500, 't');
    r.everyMs = 100;
    return r;
  });
  HttpTestServer healthy([](const HttpTestRequest&) {
    HttpTestReply r;
    r.body = "fast";
    return r;
  });
  std::vector<double> slow;
  for (int i = 0; i < HTTP_MAX_RUNNING; ++i)
    slow.push_back(Call("http_get", {Text(trickle.Url("/trickle" + std::to_string(i)))}).real);
  const auto progressed = [](double id) {
    for (const Seen& s : g_seen)
      if (s.map.at("id") == std::to_string(int(id)) && s.map.at("status") == "1") return true;
    return false;
  };
  // The first four have bodies arriving.
  ASSERT_TRUE(Pump([&] {
    for (int i = 0; i < HTTP_MAX_PER_SERVER; ++i)
      if (!progressed(slow[size_t(i)])) return false;
    return true;
  }));
  EXPECT_EQ(LoadSave_HttpRunningCount(), HTTP_MAX_PER_SERVER);
  EXPECT_EQ(LoadSave_HttpWaitingCount(), HTTP_MAX_RUNNING - HTTP_MAX_PER_SERVER);
  // Blocks as they start, grown only with a few trickled pieces.
  EXPECT_LE(LoadSave_HttpHeldBytes(), int64_t{HTTP_MAX_PER_SERVER} * 2 * HTTP_INITIAL_BLOCK);

  const double fast = Call("http_get", {Text(healthy.Url("/fast"))}).real;
  ASSERT_TRUE(Pump([&] { return Final(fast) != nullptr; }));
  EXPECT_EQ(Final(fast)->map.at("result"), "fast");
  EXPECT_EQ(LoadSave_HttpRunningCount(), HTTP_MAX_PER_SERVER) << "the trickling ones still run";
  EXPECT_EQ(trickle.maxOpen.load(), HTTP_MAX_PER_SERVER);
  for (double id : slow) EXPECT_EQ(Final(id), nullptr) << id;
  EXPECT_LE(LoadSave_HttpHeldBytes(), int64_t{HTTP_MAX_PER_SERVER} * 2 * HTTP_INITIAL_BLOCK);
}

// Stopping the client with transfers running ends them without bytes; the
// walk then delivers them as failures and the client can start again.
TEST_F(HttpClient, ShutdownWithRequestsInFlight) {
  HttpTestServer server([](const HttpTestRequest& q) {
    HttpTestReply r;
    r.hold = q.path == "/held";
    r.body = "ok";
    return r;
  });
  std::vector<double> ids;
  for (int i = 0; i < 10; ++i) ids.push_back(Call("http_get", {Text(server.Url("/held"))}).real);
  ASSERT_TRUE(Pump([&] { return server.Seen().size() == 8; }));
  LoadSave_HttpShutdown();
  EXPECT_EQ(LoadSave_HttpRunningCount(), 0);
  Async_ProcessRequests();
  for (double id : ids) {
    const Seen* s = Final(id);
    ASSERT_TRUE(s) << id;
    EXPECT_EQ(s->map.at("status"), "-1");
  }
  const Seen* again = Await(Call("http_get", {Text(server.Url("/free"))}).real);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->map.at("result"), "ok");
  // Requests still running when the list is freed go with it.
  Call("http_get", {Text(server.Url("/held"))});
  Pump([&] { return server.Seen().size() == 10; });
  Async_FreeAll();
  EXPECT_EQ(LoadSave_HttpRunningCount(), 0);
}

// Sprites and backgrounds from web addresses: the index at once, empty
// until event 60, which finds the image already decoded into it.
TEST_F(HttpClient, ImagesFromWebAddresses) {
  const std::string png = ImageFile_Png(30, 10, [](int x, int) { return x < 15 ? 0xFFFF0000u : 0xFF00FF00u; });
  HttpTestServer server([&](const HttpTestRequest& q) {
    HttpTestReply r;
    r.body = q.path == "/pic.png" ? png : "not an image";
    if (q.path == "/gone.png") r.status = 404;
    return r;
  });
  const double sprite = Call("sprite_add", {Text(server.Url("/pic.png")), R(3), R(0), R(0), R(1), R(2)}).real;
  EXPECT_EQ(sprite, 0);
  EXPECT_EQ(Real("sprite_get_number", {sprite}), 0);
  Call("background_create_colour", {R(1), R(1), R(0)});  // the downloaded one is background 1
  const double background = Call("background_add", {Text(server.Url("/pic.png")), R(0), R(0)}).real;
  EXPECT_EQ(background, 1);
  EXPECT_EQ(Real("background_get_width", {background}), 0);
  const double gone = Call("sprite_add", {Text(server.Url("/gone.png")), R(1), R(0), R(0), R(0), R(0)}).real;
  EXPECT_EQ(Call("sprite_replace", {R(gone), Text(server.Url("/junk.png")), R(1), R(0), R(0), R(0), R(0)}).real, 0);

  ASSERT_TRUE(Pump([] { return g_seen.size() >= 4; }));
  std::vector<const Seen*> images;
  for (const Seen& s : g_seen) {
    EXPECT_EQ(s.event, ASYNC_EVENT_IMAGE);
    images.push_back(&s);
  }
  auto find = [&](double id, const std::string& path) -> const Seen* {
    for (const Seen* s : images)
      if (s->map.at("id") == std::to_string(int(id)) && s->map.at("filename") == server.Url(path)) return s;
    return nullptr;
  };
  const Seen* s = find(sprite, "/pic.png");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->map.at("status"), "0");
  EXPECT_EQ(s->map.at("http_status"), "200");
  EXPECT_EQ(s->spriteFrames, 3);
  EXPECT_EQ(Real("sprite_get_width", {sprite}), 10);
  EXPECT_EQ(Real("sprite_get_yoffset", {sprite}), 2);
  EXPECT_EQ(Real("background_get_width", {background}), 30);
  const Seen* g = find(gone, "/gone.png");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->map.at("http_status"), "404");
  ASSERT_TRUE(find(gone, "/junk.png"));
  EXPECT_EQ(Real("sprite_get_number", {gone}), 0);  // neither a 404 nor junk makes frames
}

// Servers that never stop sending, slowly or steadily, end with status -1
// and give their slots back: eight trickling servers (a few bytes a second,
// never silent, so the silence time-out never fires) and a ninth request
// behind them that must still be answered, then servers that send quickly
// for ever (the whole-transfer deadline). The limits are small here; the
// defaults are the same kind of bound.
TEST_F(HttpClient, SlowAndEndlessServersEndAndFreeTheirSlots) {
  auto reply = [](const HttpTestRequest& q) {
    HttpTestReply r;
    r.contentLength = false;
    if (q.path.rfind("/trickle", 0) == 0) {
      r.endless = "x";
      r.everyMs = 200;
    } else if (q.path.rfind("/steady", 0) == 0) {
      r.endless = std::string(4096, 's');
      r.everyMs = 50;
    } else {
      r.body = "fast";
      r.contentLength = true;
    }
    return r;
  };
  // Two servers take every slot between them.
  HttpTestServer server(reply), second(reply);
  LoadSave_HttpSetTimeouts(5000, 60000);
  LoadSave_HttpSetLimits(HTTP_MAX_HELD, 1024, 1, 3000);
  std::vector<double> slow;
  for (int i = 0; i < HTTP_MAX_RUNNING; ++i)
    slow.push_back(
        Call("http_get", {Text((i % 2 ? second : server).Url("/trickle" + std::to_string(i)))}).real);
  // The ninth with the ordinary bounds: its answer must not depend on how
  // soon a loaded machine's server gives it.
  LoadSave_HttpSetTimeouts(30000, 30000);
  LoadSave_HttpSetLimits(HTTP_MAX_HELD, HTTP_LOW_SPEED_BYTES, HTTP_LOW_SPEED_SECONDS, HTTP_DEADLINE_MS);
  const double fast = Call("http_get", {Text(server.Url("/fast"))}).real;
  EXPECT_EQ(LoadSave_HttpWaitingCount(), 1);
  // Generous: the verdict is the statuses, never the time they took.
  ASSERT_TRUE(Pump([&] { return Final(fast) != nullptr; }, 60000));
  EXPECT_EQ(Final(fast)->map.at("result"), "fast");
  for (double id : slow) {
    const Seen* s = Await(id);
    ASSERT_TRUE(s) << id;
    EXPECT_EQ(s->map.at("status"), "-1") << id;
  }
  // Fast enough for the speed bound, but without end: the deadline.
  LoadSave_HttpSetLimits(HTTP_MAX_HELD, 1024, 1, 3000);
  const double steady = Call("http_get", {Text(server.Url("/steady"))}).real;
  ASSERT_TRUE(Pump([&] { return Final(steady) != nullptr; }, 60000));
  EXPECT_EQ(Final(steady)->map.at("status"), "-1");
  EXPECT_EQ(LoadSave_HttpRunningCount(), 0);
}

// Eight servers flooding endless bodies at once: the bodies together never
// hold more than the bound (counted in bytes at every step), the request
// whose body would pass it fails with a line saying so, and a request after
// them is answered.
TEST_F(HttpClient, BodiesTogetherStayWithinTheirBound) {
  HttpTestServer server([](const HttpTestRequest& q) {
    HttpTestReply r;
    if (q.path.rfind("/flood", 0) == 0) {
      r.contentLength = false;
      r.endless = std::string(65536, 'f');
    } else {
      r.body = "fast";
    }
    return r;
  });
  std::string log;
  dbg_csol.SetCapture(&log);
  constexpr int64_t kHeld = int64_t{4} << 20;
  LoadSave_HttpSetLimits(kHeld, 0, 60, 120000);
  std::vector<double> ids;
  for (int i = 0; i < HTTP_MAX_RUNNING; ++i)
    ids.push_back(Call("http_get", {Text(server.Url("/flood" + std::to_string(i)))}).real);
  int64_t most = 0;
  ASSERT_TRUE(Pump(
      [&] {
        most = std::max(most, LoadSave_HttpHeldBytes());
        if (most > kHeld) return true;
        for (double id : ids)
          if (!Final(id)) return false;
        return true;
      },
      120000));
  EXPECT_LE(most, kHeld);
  for (double id : ids) {
    const Seen* s = Final(id);
    ASSERT_TRUE(s) << id;
    EXPECT_EQ(s->map.at("status"), "-1") << id;
  }
  EXPECT_NE(log.find("HttpError:response bodies together larger than 4194304 bytes"), std::string::npos);
  EXPECT_GT(server.endlessSent.load(), kHeld);  // the servers did send more than that
  const double after = Call("http_get", {Text(server.Url("/fast"))}).real;
  const Seen* a = Await(after);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->map.at("result"), "fast");
  dbg_csol.SetCapture(nullptr);
}

}  // namespace
