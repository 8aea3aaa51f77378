#pragma once
// What the overlay's files share.
#include <cstdint>

// Script colour (0xAABBGGRR) to device ARGB: the lowest and third bytes swap.
inline uint32_t DebugOverlay_ToARGB(uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}
// Makes the font texture when there is none (or it went with the table).
void DebugOverlay_EnsureFont();
// Once per frame: this step's left-button release as a tap.
void DebugOverlay_HandleTaps();
void DebugOverlay_DrawMenu();

// ---- The remote debugger's pieces --------------------------------------------------
class IBuffer;
class DebugReader;
class DebugConnection;
// Runs one request kind: reads its arguments, appends its answer.
void Debug_ReadCommand(int32_t kind, IBuffer* reply, DebugReader* reader);
// The game-structure packet (type 2), built and sent whole.
void Debug_SendGameStructure(DebugConnection* connection, IBuffer* reply);
// Reply framing: tag, length, type; the length patched in at the end.
void Debug_BeginReply(IBuffer* reply, uint32_t type);
void Debug_FinishReply(DebugConnection* connection, IBuffer* reply);
// Arrays named in replies are kept (a reference each) until the debugger
// goes, so that an address it sends back names a live array or none.
void Debug_RememberArray(struct ScriptArray* array);
struct ScriptArray* Debug_FindArray(uint64_t address);
void Debug_ForgetArrays();
// The texture and surface block of the break state.
void Debug_WriteSurfaceList(IBuffer* reply, bool wanted);
