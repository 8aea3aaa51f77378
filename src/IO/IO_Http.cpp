#include "IO/IO_Http.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_String.h"
#include "IO/IO_LibraryOnDemand.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

enum HttpKind { HTTP_GET, HTTP_FORM_POST, HTTP_FULL };

// Response header text kept per request; lines past it are dropped.
constexpr size_t kMaxHeaderText = 256 * 1024;

class HttpRequest : public HTTP_REQ_CONTEXT {
 public:
  HttpRequest(const char* url, HttpKind kind_, AsyncResultCallback result, AsyncFreeCallback free, void* userData)
      : HTTP_REQ_CONTEXT(url, HTTP_INITIAL_BLOCK, result, free, userData), kind(kind_) {}
  ~HttpRequest() override;

  HttpKind kind;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  uint8_t* body = nullptr;  // managed block sent as the request body
  size_t bodyLength = 0;
  char* method = nullptr;
  bool running = false;     // added to the multi handle
  bool tooLarge = false;    // the body passed HTTP_MAX_BODY
  bool overHeld = false;    // the bodies together would have passed the bound
  int64_t lastActivity = 0;  // microseconds
  std::string rawHeaders;    // the latest response's header block
  std::string server;        // the address's scheme, host and port (ServerOf)
};

// "scheme://host:port" of an address, the host in lower case and the port
// the scheme's own when none is given: the server whose slots a request
// counts against.
std::string ServerOf(const char* url) {
  std::string text = url ? url : "";
  const size_t colon = text.find("://");
  if (colon == std::string::npos) return text;
  std::string scheme = text.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t end = text.find_first_of("/?#", colon + 3);
  if (end == std::string::npos) end = text.size();
  std::string authority = text.substr(colon + 3, end - colon - 3);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t bracket = authority.rfind(']');
  const size_t portColon = authority.rfind(':');
  if (portColon == std::string::npos || (bracket != std::string::npos && portColon < bracket))
    authority += scheme == "https" ? ":443" : ":80";
  return scheme + "://" + authority;
}

struct Client {
  CURLM* multi = nullptr;
  bool globalInit = false;
  std::vector<HttpRequest*> running;  // at most HTTP_MAX_RUNNING
  std::vector<HttpRequest*> live;     // every request entry, oldest first
  int64_t connectMs = 30000;
  int64_t idleMs = 30000;
  int64_t maxHeld = HTTP_MAX_HELD;
  int lowSpeedBytes = HTTP_LOW_SPEED_BYTES;
  int lowSpeedSeconds = HTTP_LOW_SPEED_SECONDS;
  int deadlineMs = HTTP_DEADLINE_MS;
};
Client s;
// Loaded by the first request (EnsureClient); every handle comes from it.
// The library stays loaded for the process.
struct Kept {
  const CurlApi* curl = nullptr;
};
Kept kept;

void Remove(std::vector<HttpRequest*>& list, HttpRequest* request) {
  list.erase(std::remove(list.begin(), list.end(), request), list.end());
}

// Takes the transfer off the multi handle and out of the running table.
void Detach(HttpRequest* r) {
  if (r->running && s.multi) kept.curl->multi_remove_handle(s.multi, r->easy);
  r->running = false;
  Remove(s.running, r);
}

HttpRequest::~HttpRequest() {
  Detach(this);
  Remove(s.live, this);
  // Handles exist only once libcurl is loaded.
  if (easy) kept.curl->easy_cleanup(easy);
  if (headerList) kept.curl->slist_free_all(headerList);
  MEM_FREE(body);
  MEM_FREE(method);
}

void Fail(HttpRequest* r, const char* text) {
  dbg_csol.Output("HttpError:%s\n", text);
  r->received = 0;
}

int64_t HeldBytes() {
  int64_t held = 0;
  for (const HttpRequest* r : s.running) held += r->capacity;
  return held;
}

// Grows the data block to hold at least need bytes (never past the cap + 1,
// nor past what the running requests may hold together: then *overHeld).
bool Reserve(HttpRequest* r, int64_t need, bool* overHeld = nullptr) {
  if (need <= r->capacity) return true;
  int64_t size = std::max<int64_t>(need, int64_t{r->capacity} * 3 / 2);
  size = std::min<int64_t>(size, HTTP_MAX_BODY + 1);
  if (size < need) return false;
  const int64_t others = HeldBytes() - (r->running ? r->capacity : 0);
  if (others + size > s.maxHeld) size = std::max(need, s.maxHeld - others);
  if (others + size > s.maxHeld) {
    if (overHeld) *overHeld = true;
    return false;
  }
  r->data = static_cast<uint8_t*>(MEM_REALLOC(r->data, static_cast<size_t>(size)));
  r->capacity = static_cast<int32_t>(size);
  return true;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
  auto* r = static_cast<HttpRequest*>(user);
  const size_t n = size * count;
  r->lastActivity = Timing_Time();
  if (r->state != ASYNC_STATE_IN_PROGRESS) {
    r->state = ASYNC_STATE_IN_PROGRESS;
    curl_off_t length = -1;
    if (kept.curl->easy_getinfo(r->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    if (length > HTTP_MAX_BODY) {
      r->tooLarge = true;
      return 0;  // refused before a byte is kept
    }
    // A claimed length is no promise: the block grows with the bytes that
    // arrive, never ahead of them.
    r->expected = length >= 0 ? static_cast<int32_t>(length) : -1;
  }
  if (int64_t{r->received} + static_cast<int64_t>(n) > HTTP_MAX_BODY) {
    r->tooLarge = true;
    return 0;
  }
  if (!Reserve(r, int64_t{r->received} + static_cast<int64_t>(n) + 1, &r->overHeld)) return 0;
  std::memcpy(r->data + r->received, bytes, n);
  r->received += static_cast<int32_t>(n);
  return n;
}

size_t OnHeader(char* bytes, size_t size, size_t count, void* user) {
  auto* r = static_cast<HttpRequest*>(user);
  const size_t n = size * count;
  r->lastActivity = Timing_Time();
  // Each response of a redirect chain starts with its status line; only the
  // last one's headers are kept.
  if (n >= 5 && std::memcmp(bytes, "HTTP/", 5) == 0) r->rawHeaders.clear();
  if (r->rawHeaders.size() + n <= kMaxHeaderText) r->rawHeaders.append(bytes, n);
  return n;
}

// The header map: "Key: value" lines, the first value of a repeated key;
// lines without ": " (the status line) are skipped.
int32_t ParseHeaders(const std::string& text) {
  const int32_t map = DsMap_Create();
  CDS_Map* m = DsMap_Get(map);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    m->AddPair(line.substr(0, colon).c_str(), 0.0, line.substr(colon + 2).c_str());
  }
  return map;
}

void StartWaiting();

// The transfer is over: status, headers, state 7; a failure keeps no bytes.
void Finish(HttpRequest* r, CURLcode code) {
  Detach(r);
  long status = 0;
  if (kept.curl->easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
    r->status = static_cast<int32_t>(status);
  if (r->tooLarge) {
    char text[96];
    std::snprintf(text, sizeof text, "response body larger than %lld bytes", static_cast<long long>(HTTP_MAX_BODY));
    Fail(r, text);
  } else if (r->overHeld) {
    char text[112];
    std::snprintf(text, sizeof text, "response bodies together larger than %lld bytes",
                  static_cast<long long>(s.maxHeld));
    Fail(r, text);
  } else if (code != CURLE_OK) {
    Fail(r, kept.curl->easy_strerror(code));
  }
  if (status > 0 && r->headerMap < 0) r->headerMap = ParseHeaders(r->rawHeaders);
  r->rawHeaders.clear();
  r->rawHeaders.shrink_to_fit();
  r->state = ASYNC_STATE_FINISHED;
}

bool EnsureClient() {
  if (s.multi) return true;
  if (!kept.curl && !(kept.curl = CurlApi_Get())) return false;
  if (!s.globalInit) {
    if (kept.curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    s.globalInit = true;
  }
  s.multi = kept.curl->multi_init();
  if (!s.multi) return false;
  Async_SetPoll(LoadSave_PollHttpRequests);
  return true;
}

// Sets the transfer up; false when libcurl refuses.
bool Configure(HttpRequest* r, const char* headers) {
  r->easy = kept.curl->easy_init();
  if (!r->easy) return false;
  CURL* e = r->easy;
  bool ok = kept.curl->easy_setopt(e, CURLOPT_URL, r->url) == CURLE_OK;
  // Only web addresses, also after a redirect.
  ok = ok && kept.curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && kept.curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  kept.curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  kept.curl->easy_setopt(e, CURLOPT_MAXREDIRS, 20L);
  kept.curl->easy_setopt(e, CURLOPT_USERAGENT, "Corvane HTTP");
  kept.curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  kept.curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectMs));
  // A server that sends a byte now and then never falls silent: the speed
  // and the whole time are bounded too, so it cannot hold its slot.
  kept.curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(s.lowSpeedBytes));
  kept.curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.lowSpeedSeconds));
  kept.curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(s.deadlineMs));
  kept.curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  kept.curl->easy_setopt(e, CURLOPT_WRITEDATA, r);
  kept.curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  kept.curl->easy_setopt(e, CURLOPT_HEADERDATA, r);
  kept.curl->easy_setopt(e, CURLOPT_PRIVATE, r);
  // The body goes out whole, without waiting for "100 Continue".
  r->headerList = kept.curl->slist_append(r->headerList, "Expect:");
  if (r->kind == HTTP_FORM_POST) {
    r->headerList = kept.curl->slist_append(r->headerList, "Content-Type: application/x-www-form-urlencoded");
    r->headerList = kept.curl->slist_append(r->headerList, "Accept: */*");
  }
  // A full request's body goes out with the content type its headers give,
  // or none.
  if (r->kind == HTTP_FULL && (!headers || !strcasestr(headers, "content-type:")))
    r->headerList = kept.curl->slist_append(r->headerList, "Content-Type:");
  if (r->kind == HTTP_FULL && headers) {
    const std::string text = headers;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      if (end > at) r->headerList = kept.curl->slist_append(r->headerList, text.substr(at, end - at).c_str());
      at = end + 2;
    }
  }
  kept.curl->easy_setopt(e, CURLOPT_HTTPHEADER, r->headerList);
  const bool head = r->method && strcasecmp(r->method, "HEAD") == 0;
  if (r->kind == HTTP_FORM_POST || r->bodyLength > 0) {
    kept.curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->bodyLength));
    kept.curl->easy_setopt(e, CURLOPT_POSTFIELDS, r->body ? reinterpret_cast<const char*>(r->body) : "");
  } else {
    kept.curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  if (head) kept.curl->easy_setopt(e, CURLOPT_NOBODY, 1L);
  if (r->kind == HTTP_FULL && r->method && !head) kept.curl->easy_setopt(e, CURLOPT_CUSTOMREQUEST, r->method);
  return ok;
}

int RunningOn(const std::string& server) {
  int n = 0;
  for (const HttpRequest* r : s.running) n += r->server == server;
  return n;
}

bool SlotFree(const HttpRequest* r) {
  return static_cast<int>(s.running.size()) < HTTP_MAX_RUNNING && RunningOn(r->server) < HTTP_MAX_PER_SERVER;
}

// Starts the transfer when a slot is free, of all and of its server;
// otherwise the request waits.
bool Start(HttpRequest* r) {
  if (!SlotFree(r)) {
    r->state = r->kind == HTTP_FORM_POST ? HTTP_STATE_WAITING_POST : HTTP_STATE_WAITING;
    return false;
  }
  if (kept.curl->multi_add_handle(s.multi, r->easy) != CURLM_OK) {
    Fail(r, "the transfer could not be started");
    r->state = ASYNC_STATE_FINISHED;
    return false;
  }
  r->running = true;
  s.running.push_back(r);
  r->lastActivity = Timing_Time();
  r->state = ASYNC_STATE_CREATED;
  if (r->kind == HTTP_FULL && r->method)
    r->state = std::strcmp(r->method, "POST") == 0 ? HTTP_STATE_SENT_POST
               : std::strcmp(r->method, "GET") == 0 ? HTTP_STATE_SENT
                                                    : ASYNC_STATE_CREATED;
  else
    r->state = HTTP_STATE_SENT;
  return true;
}

// The oldest first; one whose server holds its share waits on while later
// ones to other servers go.
void StartWaiting() {
  for (HttpRequest* r : std::vector<HttpRequest*>(s.live)) {
    if (static_cast<int>(s.running.size()) >= HTTP_MAX_RUNNING) return;
    if (r->active && (r->state == HTTP_STATE_WAITING || r->state == HTTP_STATE_WAITING_POST) && SlotFree(r)) Start(r);
  }
}

bool Make(const char* url, HttpKind kind, const char* method, const char* headers, const void* body,
          size_t bodyLength, AsyncResultCallback result, AsyncFreeCallback free, void* userData) {
  auto* r = new HttpRequest(url, kind, result, free, userData);
  r->server = ServerOf(url);
  s.live.push_back(r);
  if (bodyLength > 0 && body) {
    r->body = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(bodyLength));
    std::memcpy(r->body, body, bodyLength);
    r->bodyLength = bodyLength;
  }
  r->method = method ? String_Duplicate(method) : nullptr;
  if (!url || !EnsureClient() || !Configure(r, headers)) {
    Fail(r, "the request could not be set up");
    r->state = ASYNC_STATE_FINISHED;
    return false;
  }
  return Start(r);
}

}  // namespace

bool Http_IsUrl(const char* name) {
  return name && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

bool LoadSave_HttpRequest(const char* url, AsyncResultCallback result, AsyncFreeCallback free, void* userData) {
  return Make(url, HTTP_GET, nullptr, nullptr, nullptr, 0, result, free, userData);
}

bool LoadSave_HttpPost(const char* url, const char* body, AsyncResultCallback result, AsyncFreeCallback free,
                       void* userData) {
  return Make(url, HTTP_FORM_POST, "POST", nullptr, body, body ? std::strlen(body) : 0, result, free, userData);
}

bool LoadSave_HttpRequestFull(const char* url, const char* method, const char* headers, const void* body,
                              size_t bodyLength, AsyncResultCallback result, AsyncFreeCallback free,
                              void* userData) {
  return Make(url, HTTP_FULL, method ? method : "GET", headers, body, bodyLength, result, free, userData);
}

void LoadSave_PollHttpRequests() {
  if (!s.multi) return;
  int running = 0;
  kept.curl->multi_perform(s.multi, &running);
  int left = 0;
  while (CURLMsg* msg = kept.curl->multi_info_read(s.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest* r = nullptr;
    kept.curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
    if (r) Finish(r, msg->data.result);
  }
  const int64_t now = Timing_Time();
  for (HttpRequest* r : std::vector<HttpRequest*>(s.running)) {
    // Silence once connected; connecting may take its own (longer) time.
    curl_off_t connected = 0;
    kept.curl->easy_getinfo(r->easy, CURLINFO_CONNECT_TIME_T, &connected);
    const int64_t limit = (connected > 0 ? s.idleMs : std::max(s.idleMs, s.connectMs)) * 1000;
    if (now - r->lastActivity > limit) Finish(r, CURLE_OPERATION_TIMEDOUT);
  }
  StartWaiting();
}

void LoadSave_HttpWait(int ms) {
  if (!s.multi || s.running.empty()) return;
  kept.curl->multi_poll(s.multi, nullptr, 0, ms, nullptr);
}

void LoadSave_HttpSetTimeouts(int connectMs, int idleMs) {
  s.connectMs = std::max(connectMs, 1);
  s.idleMs = std::max(idleMs, 1);
}

void LoadSave_HttpSetLimits(int64_t maxHeld, int lowSpeedBytes, int lowSpeedSeconds, int deadlineMs) {
  s.maxHeld = std::max<int64_t>(maxHeld, HTTP_INITIAL_BLOCK * int64_t{HTTP_MAX_RUNNING});
  s.lowSpeedBytes = std::max(lowSpeedBytes, 0);
  s.lowSpeedSeconds = std::max(lowSpeedSeconds, 1);
  s.deadlineMs = std::max(deadlineMs, 1);
}

int64_t LoadSave_HttpHeldBytes() { return HeldBytes(); }

int LoadSave_HttpRunningCount() { return static_cast<int>(s.running.size()); }

int LoadSave_HttpWaitingCount() {
  int n = 0;
  for (const HttpRequest* r : s.live)
    n += r->state == HTTP_STATE_WAITING || r->state == HTTP_STATE_WAITING_POST;
  return n;
}

void LoadSave_HttpShutdown() {
  for (HttpRequest* r : std::vector<HttpRequest*>(s.live)) {
    if (r->state == ASYNC_STATE_FINISHED) continue;
    Detach(r);
    r->received = 0;
    r->state = ASYNC_STATE_FINISHED;
  }
  for (HttpRequest* r : s.live) {
    if (r->easy) kept.curl->easy_cleanup(r->easy);
    r->easy = nullptr;
  }
  if (s.multi) kept.curl->multi_cleanup(s.multi);
  Async_SetPoll(nullptr);
  if (s.globalInit) kept.curl->global_cleanup();
  // The entries left (finished) leave the list when the request list frees
  // them; the client, its limits and timeouts are a new one's.
  s = {};
}

int32_t Http_ImageResultMap(const HTTP_REQ_CONTEXT* e, int32_t index) {
  const DsMapPair pairs[] = {
      {"filename", 0, e->url ? e->url : ""},
      {"id", double(index), nullptr},
      {"http_status", double(e->status), nullptr},
      {"status", e->received > 0 ? 0.0 : -1.0, nullptr},
  };
  return DsMap_CreateWithPairs(4, pairs);
}
