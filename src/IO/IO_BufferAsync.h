#pragma once
// Asynchronous buffer groups: saves and loads collected (inside a named group
// or one call at a time) and performed by the walk of the request list in a
// later step, whose outcome reaches the game as asynchronous event 72 with
// "id", "status" (1 when every file succeeded) and "error".
//
// A group's files live in a folder of the save area named after the group
// ("default" outside a group); loads fall back to the game's folder.
#include <cstdint>

#include "Value/Value_Main.h"
#include "IO/IO_Async.h"

class IBuffer;

// One pending save or load. Loads name their buffer by index and serial, so a
// buffer deleted (or replaced in its slot) before the load is performed is
// never written.
struct AsyncSaveLoadEntry {
  AsyncSaveLoadEntry* next;
  int32_t bufferIndex;  // loads only
  uint64_t bufferSerial;
  char* fileName;  // owned
  uint8_t* bytes;  // saves only: owned copy taken at the call
  int32_t size;
  int32_t offset;
};

class ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
 public:
  // Takes the list and a copy of the group name; step and result callbacks
  // are AsyncSaveLoad_Process and AsyncSaveLoad_Result.
  ASYNC_SAVE_LOAD_REQ_CONTEXT(bool save, AsyncSaveLoadEntry* entries, const char* groupName);
  ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

  AsyncSaveLoadEntry* entries;
  char* groupName;
  bool save;
  int32_t groupStatus = 1;  // 0 once any file fails
  int32_t error = 0;
};

// Empties both pending lists, hands the list to a new request and returns
// the request id.
int32_t AsyncSaveLoad_Start(bool save, AsyncSaveLoadEntry* entries, const char* groupName);
// Performs the request once (the step callback).
void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* request);
// The result map; returns 72.
int AsyncSaveLoad_Result(HTTP_REQ_CONTEXT* request, void* userData, int32_t* outMap);

// The group operations behind the built-ins. Group faults are fatal runtime
// errors; an unknown buffer is "Illegal Buffer Index". Each returns the
// built-in's result: the request id when a request was made, else -1.
int32_t BufferAsync_GroupBegin(const char* name);
int32_t BufferAsync_GroupEnd();
int32_t BufferAsync_Save(int32_t buffer, const char* fileName, int32_t offset, int32_t size);
int32_t BufferAsync_Load(int32_t buffer, const char* fileName, int32_t offset, int32_t size);
// buffer_async_group_option: name null does nothing; returns 0 or 1.
int BufferAsync_GroupOption(const char* name, const ScriptValue* value);
// Whether a group is open (tests).
bool BufferAsync_GroupOpen();
// Closes the group and drops pending entries (end of the run, tests).
void BufferAsync_Reset();
