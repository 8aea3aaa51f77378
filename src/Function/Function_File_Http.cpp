// The HTTP built-ins: http_get, http_post_string, http_get_file and
// http_request start requests of the HTTP client and return their ids; the
// results come back as event 62 with a text, file or buffer result map.
#include <cstring>
#include <string>

#include "Buffer/Buffer_Table.h"
#include "Value/Value_Text.h"
#include "Function/Function_File_Internal.h"
#include "IO/IO_Http.h"
#include "IO/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

const char* StringArg(int argc, const ScriptValue* args, int n) {
  return n < argc && args[n].Kind() == VALUE_STRING ? args[n].str : nullptr;
}

double Status(const HTTP_REQ_CONTEXT* e) { return e->received > 0 ? 0.0 : -1.0; }

// The received bytes up to the first zero byte.
std::string Body(const HTTP_REQ_CONTEXT* e) {
  if (!e->data || e->received <= 0) return std::string();
  const size_t n = static_cast<size_t>(e->received);
  const void* zero = std::memchr(e->data, 0, n);
  return std::string(reinterpret_cast<const char*>(e->data),
                     zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - e->data) : n);
}

int TextResult(HTTP_REQ_CONTEXT* e, void*, int32_t* outMap) {
  const std::string body = Body(e);
  const DsMapPair pairs[] = {
      {"id", double(e->id), nullptr},
      {"url", 0, e->url ? e->url : ""},
      {"result", 0, body.c_str()},
      {"http_status", double(e->status), nullptr},
      {"response_headers", double(e->headerMap), nullptr},
      {"status", Status(e), nullptr},
  };
  *outMap = DsMap_CreateWithPairs(6, pairs);
  return ASYNC_EVENT_HTTP;
}

// The user data is the resolved path (a managed text).
int FileResult(HTTP_REQ_CONTEXT* e, void* userData, int32_t* outMap) {
  const char* path = static_cast<const char*>(userData);
  const bool written = e->received > 0 && LoadSave_WriteSaveFile(path, e->data, static_cast<size_t>(e->received));
  const DsMapPair pairs[] = {
      {"id", double(e->id), nullptr},
      {"url", 0, e->url ? e->url : ""},
      {"result", 0, path},
      {"http_status", double(e->status), nullptr},
      {"response_headers", double(e->headerMap), nullptr},
      {"status", written ? 0.0 : -1.0, nullptr},
  };
  *outMap = DsMap_CreateWithPairs(6, pairs);
  return ASYNC_EVENT_HTTP;
}

// The buffer a response is written into, named by index and serial: one
// deleted meanwhile (even if another took its slot) gets nothing.
struct BufferTarget {
  int32_t index;
  uint64_t serial;
};

int BufferResult(HTTP_REQ_CONTEXT* e, void* userData, int32_t* outMap) {
  const auto* t = static_cast<const BufferTarget*>(userData);
  IBuffer* buffer = Buffer_Get(t->index);
  double position = -1.0;
  if (buffer && buffer->Serial() == t->serial) {
    if (e->received > 0) buffer->WriteBytes(e->data, 1, e->received);
    position = buffer->Cursor();
  }
  const DsMapPair pairs[] = {
      {"id", double(e->id), nullptr},
      {"url", 0, e->url ? e->url : ""},
      {"result", position, nullptr},
      {"http_status", double(e->status), nullptr},
      {"response_headers", double(e->headerMap), nullptr},
      {"contentLength", double(e->received), nullptr},
      {"sizeDownloaded", double(e->received), nullptr},
      {"status", Status(e), nullptr},
  };
  *outMap = DsMap_CreateWithPairs(8, pairs);
  return ASYNC_EVENT_HTTP;
}

BUILTIN(F_HttpGet) {
  const char* url = StringArg(argc, args, 0);
  Value_SetReal(result, -1.0);
  if (!Http_IsUrl(url)) return;
  Value_SetReal(result, Async_NextId);
  LoadSave_HttpRequest(url, TextResult, nullptr, nullptr);
}

BUILTIN(F_HttpPostString) {
  const char* url = StringArg(argc, args, 0);
  Value_SetReal(result, -1.0);
  if (!Http_IsUrl(url)) return;
  char* text = nullptr;
  if (argc > 1) Value_ToText(&text, &args[1]);
  Value_SetReal(result, Async_NextId);
  LoadSave_HttpPost(url, text ? text : "", TextResult, nullptr, nullptr);
  MEM_FREE(text);
}

BUILTIN(F_HttpGetFile) {
  const char* url = StringArg(argc, args, 0);
  const char* name = StringArg(argc, args, 1);
  Value_SetReal(result, -1.0);
  char path[LOADSAVE_PATH_SIZE];
  if (!Http_IsUrl(url) || !name || !LoadSave_SavePath(path, sizeof path, name)) return;
  File_CreateDirectoryFor(path);
  const size_t n = std::strlen(path) + 1;
  char* kept = static_cast<char*>(MEM_ALLOC_NOCLEAR(n));
  std::memcpy(kept, path, n);
  Value_SetReal(result, Async_NextId);
  LoadSave_HttpRequest(url, FileResult, Async_FreeUserData, kept);
}

// Every entry of the map as "key: value" CR LF, in the map's order.
std::string HeaderText(const ScriptValue* map) {
  std::string text;
  const CDS_Map* m = map->Kind() == VALUE_REAL ? DsMap_Get(static_cast<int32_t>(map->real)) : nullptr;
  for (const DsMapNode* node = m ? m->FirstNode() : nullptr; node; node = m->NextNode(node)) {
    char* key = nullptr;
    char* value = nullptr;
    Value_ToText(&key, &node->entry.key);
    Value_ToText(&value, &node->entry.value);
    text += std::string(key ? key : "") + ": " + (value ? value : "") + "\r\n";
    MEM_FREE(key);
    MEM_FREE(value);
  }
  return text;
}

BUILTIN(F_HttpRequest) {
  const char* url = StringArg(argc, args, 0);
  Value_SetReal(result, -1.0);
  if (argc < 4 || !Http_IsUrl(url)) return;
  const char* method = StringArg(argc, args, 1);
  const std::string headers = HeaderText(&args[2]);
  const ScriptValue& body = args[3];
  // A body of another kind starts nothing; the id the next request will
  // take is the answer all the same.
  Value_SetReal(result, Async_NextId);
  if (body.Kind() == VALUE_STRING) {
    const char* text = body.str ? body.str : "";
    LoadSave_HttpRequestFull(url, method, headers.c_str(), text, std::strlen(text), TextResult, nullptr, nullptr);
    return;
  }
  if (body.Kind() != VALUE_REAL) return;
  const int32_t index = static_cast<int32_t>(body.real);
  IBuffer* buffer = Buffer_Get(index);
  if (buffer && buffer->Cursor() != 0) {
    // The buffer's bytes up to its first zero byte are the text to send.
    const size_t size = static_cast<size_t>(buffer->Size() > 0 ? buffer->Size() : 0);
    const void* zero = size ? std::memchr(buffer->Data(), 0, size) : nullptr;
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - buffer->Data()) : size;
    LoadSave_HttpRequestFull(url, method, headers.c_str(), buffer->Data(), n, TextResult, nullptr, nullptr);
    return;
  }
  auto* target = static_cast<BufferTarget*>(MEM_ALLOC(sizeof(BufferTarget)));
  *target = BufferTarget{buffer ? index : -1, buffer ? buffer->Serial() : 0};
  LoadSave_HttpRequestFull(url, method, headers.c_str(), nullptr, 0, BufferResult, Async_FreeUserData, target);
}

}  // namespace

void FileHttp_Register() {
  static const BuiltinEntry entries[] = {
      {"http_get", F_HttpGet, 1},
      {"http_post_string", F_HttpPostString, 2},
      {"http_get_file", F_HttpGetFile, 2},
      {"http_request", F_HttpRequest, 4},
  };
  Code_Function_AddAll(entries);
}

void FileHttp_Shutdown() { LoadSave_HttpShutdown(); }
