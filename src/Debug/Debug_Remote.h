#pragma once
// The remote debugger: a debugger tool connects to a debugger server of the
// networking layer, logs in with that layer's greeting and sends requests
// (16-byte header: debugger tag, 44, total length, packet type); the game
// answers with replies (12-byte header: debugger tag, total length, packet
// type). It pauses, resumes and steps the game, sets breakpoints and reads
// and edits game state (Debug_Commands.cpp, Debug_Data.cpp,
// Debug_GameData.cpp).
//
// Nothing in a normal game opens a debugger server: Debug_InitRemoteInterface
// does nothing, so Debug_Poll returns at once and the game is never held.
// Tools and tests open one with Debug_StartServer, or drive the packet
// handler directly through a DebugConnection.
#include <cstdint>

#include "Platform/Platform_AreaState.h"

class IBuffer;

// Where replies go: the networking layer's socket, or a test's recorder.
class DebugConnection {
 public:
  virtual ~DebugConnection() = default;
  virtual void Send(const uint8_t* bytes, int32_t length) = 0;
};

// The debugger's packet types.
enum DebugPacket : uint32_t {
  DEBUG_PACKET_STRUCTURE = 2,
  DEBUG_PACKET_PAUSE = 3,
  DEBUG_PACKET_RESUME = 4,
  DEBUG_PACKET_STEP = 6,
  DEBUG_PACKET_BREAKPOINTS = 8,
  DEBUG_PACKET_RESTART = 13,
  DEBUG_PACKET_PICKED = 14,
  DEBUG_PACKET_BATCH = 18,
};
constexpr int32_t DEBUG_REQUEST_HEADER = 16;
constexpr int32_t DEBUG_REPLY_HEADER = 12;

// Stepping: -1 none, 0 into, 1 over, 2 out.
struct DebugStepState {
  int32_t mode = -1;
  const char* source = nullptr;  // compared by identity
  int32_t line = -1;
  int32_t depth = 0;
  bool breakRequest = false;  // the machine breaks before its next instruction
  bool operator==(const DebugStepState&) const = default;
};
// Any area reads the step state, the pause and the frame-rate sums; only the
// debugger's functions write them.
struct DebugRemoteShared {
  DebugStepState step;
  // The debugger holds the game: the frame loop skips the step.
  bool paused = false;
  // The frame-rate sum and count the status request averages and resets.
  float fpsSum = 0;
  int32_t fpsCount = 0;
  bool operator==(const DebugRemoteShared&) const = default;
};
extern AreaState<DebugRemoteShared, "Debug"> Debug_Remote;
inline constexpr const DebugStepState& Debug_Step = Debug_Remote->step;
inline constexpr const bool& Debug_Paused = Debug_Remote->paused;
inline constexpr const float& Debug_FpsSum = Debug_Remote->fpsSum;
inline constexpr const int32_t& Debug_FpsCount = Debug_Remote->fpsCount;
// The machine breaks before its next instruction, as at a breakpoint.
void Debug_RequestBreak();

// Whether a debugger is connected (logged in).
bool Debug_IsConnected();
// The start-up step "Debug Init Remote Interface": opens nothing.
void Debug_InitRemoteInterface();
// Opens a debugger server on 127.0.0.1-reachable port (0: any free one);
// the port, or a negative code. Closing it drops its connection.
int32_t Debug_StartServer(int32_t port);
void Debug_StopServer();
bool Debug_ServerExists();

// One complete request of a logged-in connection; the reply buffer's cursor
// is at 0. Every field of the packet is checked against its length.
void ProcessDebugPacket(DebugConnection* connection, IBuffer* reply, const uint8_t* packet, int32_t length);

// Services the debugger once (per frame, and from long-running bytecode).
void Debug_Poll();
// Holds the game (at a break in bytecode, or an error form) until the
// debugger resumes it (false) or asks for a step (true).
bool Debug_WaitWhilePaused();
void Debug_SetStep(int32_t mode);
void Debug_SetPaused(bool paused);
void Debug_SetConnected(bool connected);
void Debug_ClearBreakpoints();
void DebuggerDestroyIPSocket();
// The picked instance (-1 none) and the pick check while the game is held.
int32_t Debug_PickedInstance();
void Debug_PickInstance();

// Around a modal dialog while a debugger is connected: a thread keeps the
// connection served.
void Debug_StartServiceThread();
void Debug_StopServiceThread();
// False on the service thread: GL reads and window raises wait for the main
// thread there.
bool Debug_OnMainThread();

// Output capture (32,768 bytes; nothing turns the console feed on).
void Debug_AddOutput(const char* text);
void Debug_WriteOutput(IBuffer* reply);
// The error text the game is held on (the error form with a debugger).
void Debug_SetPendingError(const char* text);
void Debug_WriteLastError(IBuffer* reply);

// The frame-rate sum and count the status request averages and resets;
// each poll of a running game counts the frame's rate.
void Debug_CountFrame(double fps);

// The whole area back to the state of a new process: the server closed
// (the game let go), no step, not paused, no frame rates counted, no pick,
// no captured output or pending error, the arrays the debugger sent
// forgotten (tests).
void Debug_Reset();
// The server's receive buffer and the connection's reply buffer (the
// memory figure leaves the debugger's own buffers out).
int64_t Debug_OwnBufferBytes(IBuffer* reply);
