/*
 * Collects buffer saves and loads and performs them later as requests on the asynchronous list. A
 * call queues an entry in one of two pending lists; inside a group the entries wait for
 * BufferAsync_GroupEnd, outside one they start at once. AsyncSaveLoad_Start hands the list to a
 * request, whose step callback does the file work in one go and marks it finished, so the same
 * walk delivers the result map. Saves copy their bytes at the call, while loads look their buffer
 * up again when performed.
 */
#include "IO/IO_BufferAsync.h"

#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Error.h"
#include "Buffer/Buffer_Files.h"
#include "Buffer/Buffer_Table.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

struct State {
  char* groupName = nullptr;  // the open group, or null
  // At most one of the two lists holds entries, since RequestBuffer refuses to mix kinds. Outside
  // a group both are empty between calls.
  AsyncSaveLoadEntry* pendingSaves = nullptr;
  AsyncSaveLoadEntry* pendingLoads = nullptr;
};
State s;

void FreeEntries(AsyncSaveLoadEntry* e) {
  while (e) {
    AsyncSaveLoadEntry* next = e->next;
    MemoryManager_Free(e->fileName);
    MemoryManager_Free(e->bytes);
    MemoryManager_Free(e);
    e = next;
  }
}

// Leaves next, bytes and bufferSerial as the allocator gives them. FreeEntries frees bytes for
// loads too, so the block must come cleared.
AsyncSaveLoadEntry* NewEntry(const char* fileName, int32_t size, int32_t offset) {
  auto* e = static_cast<AsyncSaveLoadEntry*>(MEM_ALLOC(sizeof(AsyncSaveLoadEntry)));
  e->bufferIndex = -1;
  e->fileName = String_Duplicate(fileName ? fileName : "");
  e->size = size;
  e->offset = offset;
  return e;
}

// The group's folder joined with the file name; an empty group name leaves
// the name as it is.
std::string GroupPath(const char* group, const char* fileName) {
  std::string path = group ? group : "";
  if (!path.empty()) path += "/";
  return path + (fileName ? fileName : "");
}

}  // namespace

// ---- The request --------------------------------------------------------------

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(bool save_, AsyncSaveLoadEntry* entries_,
                                                         const char* groupName_)
    : HTTP_REQ_CONTEXT(nullptr, 0, AsyncSaveLoad_Result, nullptr, nullptr),
      entries(entries_),
      groupName(String_Duplicate(groupName_ ? groupName_ : "default")),
      save(save_) {
  // The free callback stays null: there is no user data, and the destructor releases what the
  // request owns.
  stepCallback = AsyncSaveLoad_Process;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
  FreeEntries(entries);
  MemoryManager_Free(groupName);
}

int32_t AsyncSaveLoad_Start(bool save, AsyncSaveLoadEntry* entries, const char* groupName) {
  // The entries now pass to the request; a pending pointer left behind would let BufferAsync_Reset
  // free them a second time.
  s.pendingSaves = nullptr;
  s.pendingLoads = nullptr;
  auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(save, entries, groupName);
  return request->id;
}

void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* base) {
  auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
  if (request->state == ASYNC_STATE_FINISHED) return;
  // From the head of the list: the most recent call first.
  for (AsyncSaveLoadEntry* e = request->entries; e; e = e->next) {
    const std::string path = GroupPath(request->groupName, e->fileName);
    if (request->save) {
      // One failure turns the status to 0 for the whole group, but the remaining entries are still
      // carried out.
      if (!BufferFiles_Write(path.c_str(), e->bytes, static_cast<size_t>(e->size))) request->groupStatus = 0;
      continue;
    }
    size_t length = 0;
    uint8_t* block = BufferFiles_Read(path.c_str(), &length);
    IBuffer* buffer = Buffer_Get(e->bufferIndex);
    // The serial catches a slot that was emptied and taken by another buffer: the index still
    // resolves, but the load was not meant for that buffer.
    if (!block || !buffer || buffer->Serial() != e->bufferSerial) {
      // Unreadable file, or the buffer was deleted before the load.
      request->groupStatus = 0;
    } else {
      // The buffer is enlarged to fit whatever its kind.
      IBuffer_CopyMemory(buffer, block, static_cast<int64_t>(length), 0, e->size, e->offset, true, false, false);
    }
    MemoryManager_Free(block);
  }
  // Set inside the step callback, so the walk that called it sees the new state next and delivers
  // without waiting another step.
  request->state = ASYNC_STATE_FINISHED;
}

int AsyncSaveLoad_Result(HTTP_REQ_CONTEXT* base, void*, int32_t* outMap) {
  auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
  *outMap = DsMap_CreateWithValues(3, "id", static_cast<double>(request->id), static_cast<const char*>(nullptr),
                                   "status", static_cast<double>(request->groupStatus),
                                   static_cast<const char*>(nullptr), "error", static_cast<double>(request->error),
                                   static_cast<const char*>(nullptr));
  return ASYNC_EVENT_SAVE_LOAD;
}

// ---- Groups and entries ----------------------------------------------------------

int32_t BufferAsync_GroupBegin(const char* name) {
  if (s.groupName) {
    Buffer_FatalError("only one buffer group at a time");
    return -1;
  }
  if (!name) return -1;
  // The name becomes a folder in GroupPath, where a slash would add a level to the path.
  if (std::strpbrk(name, " \t\r\n\\/")) {
    Buffer_FatalError("Group name should not contain whitespace or slash characters.");
    return -1;
  }
  s.groupName = String_Duplicate(name);
  return -1;
}

int32_t BufferAsync_GroupEnd() {
  if (!s.groupName) {
    Buffer_FatalError("no matching buffer_group_begin");
    return -1;
  }
  int32_t id = -1;
  if (s.pendingLoads) {
    id = AsyncSaveLoad_Start(false, s.pendingLoads, s.groupName);
  } else if (s.pendingSaves) {
    id = AsyncSaveLoad_Start(true, s.pendingSaves, s.groupName);
  } else {
    Buffer_FatalError("no content in group to save");
  }
  // The request holds its own copy of the name, so the group's can go. Closing the group lets the
  // next BufferAsync_GroupBegin succeed.
  MemoryManager_Free(s.groupName);
  s.groupName = nullptr;
  return id;
}

namespace {

// The buffer an async save or load names; null, reported, when the group
// already holds requests of the other kind or no buffer has that index.
IBuffer* RequestBuffer(int32_t bufferIndex, const AsyncSaveLoadEntry* otherKind) {
  if (otherKind) {
    Buffer_FatalError("mixing async save and loads in the same group");
    return nullptr;
  }
  IBuffer* buffer = Buffer_Get(bufferIndex);
  if (!buffer) Buffer_Error("Illegal Buffer Index");
  return buffer;
}

// Queues a request; outside a group it starts at once as the group "default".
int32_t QueueRequest(AsyncSaveLoadEntry* e, AsyncSaveLoadEntry** pending, bool save) {
  e->next = *pending;
  *pending = e;
  // Inside a group there is no request yet and so no id to give; BufferAsync_GroupEnd returns the
  // one its entries share.
  if (s.groupName) return -1;
  return AsyncSaveLoad_Start(save, *pending, "default");
}

}  // namespace

int32_t BufferAsync_Save(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t size) {
  IBuffer* buffer = RequestBuffer(bufferIndex, s.pendingLoads);
  if (!buffer) return -1;
  // The bytes of this moment, clamped to the buffer: later changes do not
  // reach the file.
  AsyncSaveLoadEntry* e = NewEntry(fileName, 0, offset);
  // CopyOut sets both the copy and its size, which is why the entry is made with size 0.
  buffer->CopyOut(&e->bytes, &e->size, offset, size);
  return QueueRequest(e, &s.pendingSaves, true);
}

int32_t BufferAsync_Load(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t size) {
  IBuffer* buffer = RequestBuffer(bufferIndex, s.pendingSaves);
  if (!buffer) return -1;
  AsyncSaveLoadEntry* e = NewEntry(fileName, size, offset);
  e->bufferIndex = bufferIndex;
  e->bufferSerial = buffer->Serial();
  return QueueRequest(e, &s.pendingLoads, false);
}

// Returns 1 for the three names of the first test and 0 otherwise. Of the known names only
// temprloc has an effect, and only with a string value.
int BufferAsync_GroupOption(const char* name, const ScriptValue* value) {
  if (!name) return 0;
  if (!std::strcmp(name, "subtitle") || !std::strcmp(name, "slottitle") || !std::strcmp(name, "showdialog")) return 1;
  if (!std::strcmp(name, "savepadindex") || !std::strcmp(name, "saveslotsize")) return 0;
  if (!std::strcmp(name, "temprloc")) {
    if (value && value->Kind() == VALUE_STRING && value->str) BufferFiles_PermitLocation(value->str);
    return 0;
  }
  dbg_csol.Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name);
  return 0;
}

bool BufferAsync_GroupOpen() { return s.groupName != nullptr; }

// Touches only the open group and the pending entries; requests already started belong to the
// asynchronous list and go with Async_FreeAll. The state is cleared last, so no pointer to a freed
// block stays behind.
void BufferAsync_Reset() {
  MemoryManager_Free(s.groupName);
  FreeEntries(s.pendingSaves);
  FreeEntries(s.pendingLoads);
  s = {};
}
