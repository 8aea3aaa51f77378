// The audio built-ins of audio groups, buffer sounds, play queues,
// recording and sync groups.
#include "Function/Function_Sound.h"
#include "Function/Function_Sound_Internal.h"
#include "Sound/Audio_Buffer.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_OggSync.h"

using namespace sound_args;

namespace {

// ---- Audio groups ---------------------------------------------------------------------

BUILTIN(F_AudioGroupLoad) {
  // The group built-ins make no kind check of their own; Id converts the argument and rounds it to
  // a group index.
  Value_SetReal(result, AudioGroup_StartLoad(Id(args, 0)) ? 1.0 : 0.0);
}
BUILTIN(F_AudioGroupUnload) {
  Value_SetReal(result, AudioGroup_Unload(Id(args, 0)) ? 1.0 : 0.0);
}
BUILTIN(F_AudioGroupIsLoaded) {
  Value_SetReal(result, AudioGroup_IsLoaded(Id(args, 0)) ? 1.0 : 0.0);
}
BUILTIN(F_AudioGroupLoadProgress) {
  // The progress goes to the script as the group code gives it, with no scaling here.
  Value_SetReal(result, AudioGroup_LoadProgress(Id(args, 0)));
}
BUILTIN(F_AudioGroupName) {
  Value_SetString(result, AudioGroup_GetName(Id(args, 0)));
}
BUILTIN(F_AudioGroupStopAll) {
  // Writes no result, so the script gets whatever result held before the call.
  Audio_StopGroup(Id(args, 0));
}

// ---- Buffer sounds and play queues ------------------------------------------------------

BUILTIN(F_AudioCreateBufferSound) {
  // Set before the check, so a call with wrong arguments answers -1, the same as in
  // audio_create_play_queue. The other checked built-ins here leave the result untouched in that
  // case.
  Value_SetReal(result, -1.0);
  // The check sees argc as well as the values, and has to pass before args[1] to args[5] are read.
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL})) return;
  Value_SetReal(result, Audio_CreateBufferSound(Id(args, 0), Id(args, 1), Id(args, 2), Id(args, 3), Id(args, 4),
                                                Id(args, 5)));
}
BUILTIN(F_AudioFreeBufferSound) {
  // Has no Builtin_CheckArgs, unlike audio_free_play_queue; its table row asks for
  // BUILTIN_COUNT_CALL instead.
  Value_SetReal(result, Audio_FreeBufferSound(Id(args, 0)));
}
BUILTIN(F_AudioCreatePlayQueue) {
  // As with buffer sounds, -1 stands unless the arguments pass and the queue code gives its own
  // answer.
  Value_SetReal(result, -1.0);
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL})) return;
  Value_SetReal(result, Audio_CreatePlayQueue(Id(args, 0), Id(args, 1), Id(args, 2)));
}
BUILTIN(F_AudioFreePlayQueue) {
  // On failure the routine ends before any result is written, and no queue is freed.
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  Value_SetReal(result, Audio_FreePlayQueue(Id(args, 0)));
}
BUILTIN(F_AudioQueueSound) {
  // Four reals are needed: all four are read below as rounded integers, so a fraction in any of
  // them is lost.
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL})) return;
  Value_SetReal(result, Audio_QueueSound(Id(args, 0), Id(args, 1), Id(args, 2), Id(args, 3)));
}

// ---- Recording ---------------------------------------------------------------------------

BUILTIN(F_AudioStartRecording) {
  // The recorder index is read after the check, so a value of another kind never reaches the
  // recording code.
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  Value_SetReal(result, Audio_StartRecording(Id(args, 0)));
}
BUILTIN(F_AudioStopRecording) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  Value_SetReal(result, Audio_StopRecording(Id(args, 0)));
}
// Takes no arguments, so there is nothing to check.
BUILTIN(F_AudioGetRecorderCount) { Value_SetReal(result, Audio_GetRecorderCount()); }
BUILTIN(F_AudioGetRecorderInfo) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  // The result of the recorder code is stored as a real, so the script receives a number to use as
  // a handle or code, not the information itself.
  Value_SetReal(result, Audio_GetRecorderInfo(Id(args, 0)));
}

// ---- Sync groups --------------------------------------------------------------------------

BUILTIN(F_AudioCreateSyncGroup) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  // Flag rounds before it compares with 0: 0.4 becomes 0 and counts as false, while 0.6 becomes 1
  // and -1 stays -1, both true.
  Value_SetReal(result, Audio_CreateSyncGroup(Flag(args, 0)));
}
BUILTIN(F_AudioPlayInSyncGroup) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL})) return;
  // The answer of the sync group code is passed on unchanged, including whatever it uses for a
  // failure.
  Value_SetReal(result, Audio_PlayInSyncGroup(Id(args, 0), Id(args, 1)));
}
// Strict built-ins of one group index and no result.
template <void (*Op)(int32_t)>
BUILTIN(F_SyncAction) {
  // One body serves destroy, start, stop, pause, resume and debug; Op is fixed at compile time, so
  // each table row points to its own function. A failed check means that Op is not called.
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  Op(Id(args, 0));
}
BUILTIN(F_AudioSyncGroupGetTrackPos) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  // The position is not converted here; its unit is the one Audio_GetSyncGroupTrackPos uses.
  Value_SetReal(result, Audio_GetSyncGroupTrackPos(Id(args, 0)));
}
BUILTIN(F_AudioSyncGroupIsPlaying) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  // A failed check leaves the result unset, which is not the same as the 0 given for a group that
  // is not playing.
  Value_SetReal(result, Audio_SyncGroupIsPlaying(Id(args, 0)) ? 1.0 : 0.0);
}

}  // namespace

void Function_Sound_RegisterRuntime() {
  // The rows wrapped in BuiltinCountBy are those whose routines read arguments without
  // Builtin_CheckArgs. The plain rows check argc themselves, apart from audio_get_recorder_count,
  // which reads none. A new routine without the check belongs with the wrapped rows.
  static const BuiltinEntry entries[] = {
      BuiltinCountBy({"audio_group_load", F_AudioGroupLoad, 1}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"audio_group_unload", F_AudioGroupUnload, 1}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"audio_group_is_loaded", F_AudioGroupIsLoaded, 1}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"audio_group_load_progress", F_AudioGroupLoadProgress, 1}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"audio_group_name", F_AudioGroupName, 1}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"audio_group_stop_all", F_AudioGroupStopAll, 1}, BUILTIN_COUNT_CALL),
      {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6},
      BuiltinCountBy({"audio_free_buffer_sound", F_AudioFreeBufferSound, 1}, BUILTIN_COUNT_CALL),
      {"audio_create_play_queue", F_AudioCreatePlayQueue, 3},
      {"audio_free_play_queue", F_AudioFreePlayQueue, 1},
      {"audio_queue_sound", F_AudioQueueSound, 4},
      {"audio_start_recording", F_AudioStartRecording, 1},
      {"audio_stop_recording", F_AudioStopRecording, 1},
      {"audio_get_recorder_count", F_AudioGetRecorderCount, 0},
      {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1},
      {"audio_create_sync_group", F_AudioCreateSyncGroup, 1},
      {"audio_destroy_sync_group", F_SyncAction<Audio_DestroySyncGroup>, 1},
      {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 2},
      {"audio_start_sync_group", F_SyncAction<Audio_StartSyncGroup>, 1},
      {"audio_stop_sync_group", F_SyncAction<Audio_StopSyncGroup>, 1},
      {"audio_pause_sync_group", F_SyncAction<Audio_PauseSyncGroup>, 1},
      {"audio_resume_sync_group", F_SyncAction<Audio_ResumeSyncGroup>, 1},
      {"audio_sync_group_get_track_pos", F_AudioSyncGroupGetTrackPos, 1},
      {"audio_sync_group_is_playing", F_AudioSyncGroupIsPlaying, 1},
      {"audio_sync_group_debug", F_SyncAction<Audio_SetSyncGroupDebug>, 1},
  };
  // No count mode is passed, so the plain rows get the default one.
  Code_Function_AddAll(entries);
}
