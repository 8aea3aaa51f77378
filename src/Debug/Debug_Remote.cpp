// The remote debugger's connection, packet dispatch, pause, resume and
// stepping, breakpoints, the per-frame poll, the wait while the game is held,
// the service thread of modal dialogs, the output capture and the error
// hand-off.
#include "Debug/Debug_Remote.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "Base/Base_String.h"
#include "Buffer/Buffer_Class.h"
#include "Value/Value_Error.h"
#include "Code/VM_Exec.h"
#include "Debug/Debug_Internal.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_VM.h"
#include "Debug/Debug_Wire.h"
#include "Graphics/Graphics_View.h"
#include "Networking/Networking_Server.h"
#include "Networking/Networking_Wire.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Thread.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Main.h"
#include "Session/Session_State.h"
#include "Variable/Variable_Builtin.h"

// Serves a debugger over TCP and turns its packets into replies and into changes of the pause and
// step state. Debug_Poll does so once per call, Debug_WaitWhilePaused in a loop while the game is
// held, and a service thread while a dialog blocks; all three go through ServerPoll. Packets
// arrive at ProcessDebugPacket by way of the network hooks, and answers are framed by
// Debug_BeginReply and Debug_FinishReply. The pause and step record is shared through
// Debug_Remote, while server, connection and captured output stay in a local State.
AreaState<DebugRemoteShared, "Debug"> Debug_Remote;

namespace {

constexpr int32_t kCaptureSize = 32768;

DebugRemoteShared& remote = VX_OWN(Debug_Remote);
struct State {
  vxServer* server = nullptr;
  bool connected = false;
  bool polling = false;
  bool waitForDebugger = false;  // nothing sets it
  int64_t lastPoll = 0;
  int32_t picked = -1;
  bool leftButton = false;
  char* capture = nullptr;
  int32_t captureLength = 0, captureSize = 0;
  char* pendingError = nullptr;
  int32_t pingSlot = -1;  // nothing opens a ping socket
  bool ping = false;
  CThread* serviceThread = nullptr;
};
State s;
// The service thread sets the flag while the main thread reads it: an
// atomic, which a fresh record cannot be assigned over, so it lives here and
// the reset clears it by itself.
struct Kept {
  std::atomic<bool> raisePending{false};
};
Kept kept;
// Starts false on each thread, so every thread but the one running ServiceThreadMain counts as the
// main thread.
thread_local bool t_onServiceThread = false;

class SocketConnection : public DebugConnection {
 public:
  explicit SocketConnection(vxSocket* socket) : m_socket(socket) {}
  void Send(const uint8_t* bytes, int32_t length) override {
    // Sent or queued whole; the debugger's server poll sends what waits.
    if (m_socket) m_socket->Write(bytes, length);
  }

 private:
  vxSocket* m_socket;
};

void NetworkPacket(vxSocket* client, IBuffer* reply, const uint8_t* bytes, int32_t length) {
  // Lives on the stack for this one packet, so the connection pointer must not be kept after the
  // call.
  SocketConnection connection(client);
  ProcessDebugPacket(&connection, reply, bytes, length);
}

const NetworkDebuggerHooks kHooks = {NetworkPacket, Debug_SetConnected, Debug_ClearBreakpoints, Debug_SetPaused,
                                     DebuggerDestroyIPSocket};

// The window is raised on the main thread only.
void RaiseWindow() {
  if (!Debug_OnMainThread()) {
    // The service thread leaves a note instead. The main thread acts on it in Debug_Poll or when
    // Debug_StopServiceThread has joined the thread.
    kept.raisePending = true;
    return;
  }
  kept.raisePending = false;
  if (Window_Exists()) Window_BringToFront();
}

void ServerPoll() {
  // The flag turns away a call that comes back here from inside Poll, so polls do not nest.
  if (!s.server || s.polling) return;
  s.polling = true;
  s.server->Poll();
  s.polling = false;
}

// An error while a debugger is connected holds the game for the debugger
// instead of showing the form; the user did not choose to abort.
bool HoldOnError(const char* text) {
  if (!s.connected) return false;
  // Stored before the wait, so the debugger can fetch the text with Debug_WriteLastError while the
  // game is held. Whatever was not fetched is dropped afterwards.
  Debug_SetPendingError(text);
  Debug_WaitWhilePaused();
  Debug_SetPendingError(nullptr);
  return true;
}

void ServiceThreadMain(CThread* thread) {
  t_onServiceThread = true;
  for (;;) {
    // Polls before looking at the stop request, so even a thread stopped at once has polled one
    // time.
    ServerPoll();
    if (thread->StopRequested()) return;
    CThread::Sleep(16);
  }
}

}  // namespace

// Reply header; the body follows; FinishReply patches the length and sends.
void Debug_BeginReply(IBuffer* reply, uint32_t type) {
  DebugWriter w(reply);
  reply->Seek(0, 0);
  w.U32(NET_DEBUG_TAG);
  w.U32(0);
  w.U32(type);
}

// The length at byte 4 counts the header too: a reply with one 4-byte value in its body has length
// 16. With no connection the finished reply just stays in the buffer.
void Debug_FinishReply(DebugConnection* connection, IBuffer* reply) {
  DebugWriter w(reply);
  const int32_t n = w.Tell();
  w.PatchU32(4, uint32_t(n));
  if (connection) connection->Send(reply->Data(), n);
}

namespace {

void ProcessRequest(DebugConnection* connection, IBuffer* reply, DebugReader* reader, uint32_t type) {
  Debug_BeginReply(reply, type);
  DebugWriter w(reply);
  if (type != DEBUG_PACKET_BATCH) {
    Debug_ReadCommand(int32_t(type), reply, reader);
  } else {
    const int32_t count = reader->S32();
    w.U32(uint32_t(reader->Failed() ? 0 : count));
    // Each entry takes at least its kind word: a count past the packet ends
    // where the packet does.
    for (int32_t i = 0; i < count && !reader->Failed() && reader->Remaining() >= 4; ++i) {
      const int32_t kind = reader->S32();
      w.U32(uint32_t(kind));
      Debug_ReadCommand(kind, reply, reader);
    }
  }
  Debug_FinishReply(connection, reply);
}

// An entry is 12 bytes, an 8-byte address and a 4-byte flag. The check on the remaining bytes ends
// the loop when the count promises more than the packet holds.
void SetBreakpoints(DebugReader* reader) {
  const uint32_t count = reader->U32();
  for (uint32_t i = 0; i < count && reader->Remaining() >= 12; ++i) {
    const uint64_t address = reader->U64();
    const uint32_t set = reader->U32();
    if (set)
      VM_AddBreakpoint(address);
    else
      VM_DeleteBreakpoint(address);
  }
}

}  // namespace

bool Debug_IsConnected() { return s.connected; }
void Debug_InitRemoteInterface() {}
bool Debug_ServerExists() { return s.server != nullptr; }
bool Debug_OnMainThread() { return !t_onServiceThread; }

// Returns the port, or the negative result of a failed start. The hooks go in only after success,
// so a failure changes nothing, and a second call just reports the running server's port.
int32_t Debug_StartServer(int32_t port) {
  if (s.server) return s.server->Port();
  auto* server = new vxServer(false);
  const int result = server->Start(NET_TYPE_TCP, port, 1, true);
  if (result < 0) {
    delete server;
    return result;
  }
  s.server = server;
  Network_SetDebuggerHooks(&kHooks);
  Value_Error_SetDebugger(HoldOnError);
  VM_SetDebugging(true);
  return server->Port();
}

void Debug_StopServer() {
  if (!s.server) return;
  // The service thread polls the server, so it must be gone before the server is released.
  Debug_StopServiceThread();
  vxServer* server = s.server;
  // Cleared early so that a Debug_WaitWhilePaused further up the stack finds no server and lets
  // the game go.
  s.server = nullptr;
  VM_SetDebugging(false);
  // The connection goes with its server; the game is let go first.
  if (s.connected) {
    Debug_SetPaused(false);
    Debug_SetConnected(false);
  }
  Net_Release(server);
  Network_SetDebuggerHooks(nullptr);
  Value_Error_SetDebugger(nullptr);
  remote.step = DebugStepState{};
  remote.paused = false;
}

void ProcessDebugPacket(DebugConnection* connection, IBuffer* reply, const uint8_t* packet, int32_t length) {
  if (!packet || length < DEBUG_REQUEST_HEADER || !reply) {
    static BoundedLine line(&dbg_csol, "ProcessDebugPacket: packet of %d bytes ignored");
    line.Output("ProcessDebugPacket: packet of %d bytes ignored\n", length);
    return;
  }
  DebugReader reader(packet, length);
  // The request type is the fourth word, at byte 12; the length check above makes sure it is
  // there.
  reader.Skip(12);
  const uint32_t type = reader.U32();
  switch (type) {
    case 1: case 7: case 9: case 10: case 11: case 12: case 15: case 16: case 17: case DEBUG_PACKET_BATCH:
      ProcessRequest(connection, reply, &reader, type);
      break;
    case DEBUG_PACKET_STRUCTURE: Debug_SendGameStructure(connection, reply); break;
    case DEBUG_PACKET_PAUSE:
      Profiler_SetPaused(true);
      remote.step.source = nullptr;
      remote.paused = true;
      remote.step.line = -1;
      break;
    case DEBUG_PACKET_RESUME:
      Profiler_SetPaused(false);
      remote.paused = false;
      remote.step.source = nullptr;
      remote.step.line = -1;
      RaiseWindow();
      break;
    case DEBUG_PACKET_STEP: {
      const uint32_t mode = reader.U32();
      // A packet without its mode word is dropped and the game stays paused.
      if (!reader.Failed()) Debug_SetStep(int32_t(mode));
      break;
    }
    case DEBUG_PACKET_BREAKPOINTS: SetBreakpoints(&reader); break;
    case DEBUG_PACKET_RESTART: Game_RequestRestart(); break;
    case DEBUG_PACKET_PICKED:
      Debug_BeginReply(reply, DEBUG_PACKET_PICKED);
      DebugWriter(reply).U32(uint32_t(s.picked));
      Debug_FinishReply(connection, reply);
      break;
    default: {
      static DebugRepeatedLine line(&rel_csol, "ProcessDebugPacket called with unknown command %d\n");
      line.Report(int32_t(type));
      break;
    }
  }
}

// Records the line, source and call depth the step starts from. A mode of 0 or more makes
// Debug_WaitWhilePaused return true; a negative one just clears the pause, so the wait ends as for
// a resume.
void Debug_SetStep(int32_t mode) {
  if (const VMFrame* f = VM_CurrentFrame) {
    remote.step.line = VM_FrameLine(f);
    remote.step.source = f->source;
    remote.step.depth = f->callDepth;
  } else {
    remote.step.source = nullptr;
    remote.step.depth = 0;
    remote.step.line = -1;
  }
  remote.paused = false;
  remote.step.mode = mode;
}

void Debug_SetPaused(bool paused) {
  Profiler_SetPaused(paused);
  remote.paused = paused;
  remote.step.line = -1;
  remote.step.source = nullptr;
  if (!paused) RaiseWindow();
}

void Debug_SetConnected(bool connected) {
  s.connected = connected;
  if (connected) {
    rel_csol.Output("Debugger connected\n");
    return;
  }
  rel_csol.Output("Debugger disconnected\n");
  // Puts the frame wait back on and the profiler off, so these settings do not outlast the
  // debugger that was using them.
  Loop_SetFrameWait(true);
  Profiler_SetEnabled(false);
  Debug_ForgetArrays();
}

void Debug_ClearBreakpoints() { VM_ClearBreakpoints(); }

void DebuggerDestroyIPSocket() {
  if (s.pingSlot >= 0) {
    rel_csol.Output("DebuggerDestroyIPSocket %d\n", s.pingSlot);
    s.pingSlot = -1;
  }
  s.ping = false;
}

void Debug_Poll() {
  if (!s.server) return;
  if (kept.raisePending && Debug_OnMainThread()) RaiseWindow();
  s.lastPoll = Debug_Now();
  // Requests are handled between this call and VM_InsertBreakpoints, so breakpoints set or deleted
  // by a packet change while the others are taken out.
  VM_RemoveBreakpoints();
  ServerPoll();
  VM_InsertBreakpoints();
  if (!s.server) return;  // a request may close it
  if (s.waitForDebugger && !remote.paused) {
    s.waitForDebugger = false;
    StartRoom(Room_First(), true);
    remote.paused = false;
  }
  if (remote.paused) {
    Debug_PickInstance();
    return;
  }
  Debug_CountFrame(DebugOverlay_Fps);
}

// Keeps a count and a sum from which a mean can be formed: 60 and 58 leave 2 and 118, which is 59.
void Debug_CountFrame(double fps) {
  remote.fpsCount += 1;
  remote.fpsSum += float(fps);
}

void Debug_RequestBreak() { remote.step.breakRequest = true; }

void Debug_Reset() {
  Debug_StopServer();
  // Debug_StopServer returns early when there is no server, so the service thread is stopped here
  // as well. All this has to happen before the state is overwritten below, or the blocks would be
  // lost.
  Debug_StopServiceThread();
  Debug_ForgetArrays();
  MEM_FREE(s.capture);
  Debug_SetPendingError(nullptr);
  s = {};
  remote = {};
  kept.raisePending = false;
}

// Holds the game until the debugger steps, resumes or goes away. True means a step was asked for;
// false means the game runs on, also after the window was closed or the server stopped.
bool Debug_WaitWhilePaused() {
  remote.step.breakRequest = false;
  remote.paused = true;
  for (;;) {
    Debug_PickInstance();
    s.lastPoll = Debug_Now();
    // A closed window lets the game go rather than hold it for ever.
    if (Debug_OnMainThread() && Window_Exists() && !Window_ProcessMessages()) {
      Debug_SetPaused(false);
      return false;
    }
    ServerPoll();
    if (remote.step.mode >= 0) return true;
    if (!remote.paused || !s.server) {
      remote.paused = false;
      return false;
    }
    if (!s.connected) SDL_Delay(1);
  }
}

int32_t Debug_PickedInstance() { return s.picked; }

// Reacts to the moment the left button goes down, not to holding it. A press clears the old choice
// first, so clicking an empty spot leaves -1, and the first active instance under the point wins.
void Debug_PickInstance() {
  if (!Debug_OnMainThread() || !Window_Exists()) return;
  int x = 0, y = 0;
  const bool down = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
  if (down == s.leftButton) return;
  s.leftButton = down;
  if (!down) return;
  s.picked = -1;
  Window_GetMousePosition(&x, &y);
  float rx = 0, ry = 0;
  View_WindowToRoom(float(x), float(y), &rx, &ry);
  if (!Run_Room) return;
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) {
    if (i->removed || i->deactivated) continue;
    if (i->CollisionPoint(rx, ry, true)) {
      s.picked = i->id;
      return;
    }
  }
}

void Debug_StartServiceThread() {
  Profiler_SetPaused(true);
  if (s.serviceThread) return;
  remote.step.breakRequest = false;
  s.serviceThread = new CThread();
  // If the thread cannot start, the pointer goes back to null; the dialog then runs without
  // polling and the later stop has nothing to join.
  if (!s.serviceThread->Start(ServiceThreadMain, nullptr)) {
    delete s.serviceThread;
    s.serviceThread = nullptr;
  }
}

void Debug_StopServiceThread() {
  Profiler_SetPaused(false);
  if (!s.serviceThread) return;
  s.serviceThread->RequestStop();
  // Waits until the thread has left its loop; deleting the object before that would pull it away
  // from under the running thread.
  s.serviceThread->Join();
  delete s.serviceThread;
  s.serviceThread = nullptr;
  if (kept.raisePending) RaiseWindow();
}

void Debug_AddOutput(const char* text) {
  if (!text) return;
  if (!s.capture) {
    s.capture = static_cast<char*>(MEM_ALLOC(kCaptureSize));
    s.captureLength = 0;
    s.captureSize = kCaptureSize;
  }
  const size_t n = std::strlen(text);
  // The limit is 32766 bytes of text, which leaves room for the terminator. With 32760 held, 6
  // more fit and 7 are dropped, while a shorter text may still be added later.
  if (size_t(s.captureLength) + n > size_t(kCaptureSize - 2)) return;  // dropped whole
  std::memcpy(s.capture + s.captureLength, text, n + 1);
  s.captureLength += int32_t(n);
}

// Hands over the captured text and starts again with an empty one, keeping the block. The length
// counts the terminator: "abc" is sent as 4 followed by four bytes.
void Debug_WriteOutput(IBuffer* reply) {
  DebugWriter w(reply);
  if (!s.capture) {
    w.String("");
    return;
  }
  w.U32(uint32_t(s.captureLength + 1));
  s.capture[s.captureLength] = '\0';
  w.Bytes(s.capture, s.captureLength + 1);
  s.captureLength = 0;
}

// Keeps its own copy. The old one is freed first, so the stored text itself must not be passed in.
void Debug_SetPendingError(const char* text) {
  MEM_FREE(s.pendingError);
  s.pendingError = text ? String_Duplicate(text) : nullptr;
}

void Debug_WriteLastError(IBuffer* reply) {
  DebugWriter(reply).String(s.pendingError ? s.pendingError : "");
  Debug_SetPendingError(nullptr);
}

// Adds up the debugger's own memory: the reply buffer, the capture block once output has been
// added, and the receive buffer while a server exists.
int64_t Debug_OwnBufferBytes(IBuffer* reply) {
  return int64_t(reply ? reply->Size() : 0) + s.captureSize + (s.server ? NET_SERVER_RECEIVE : 0);
}
