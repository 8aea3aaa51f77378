// Cloud files and publishing a cloud file to the workshop.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Console.h"
#include "Platform/Platform_Files.h"
#include "Steam/Steam_Internal.h"

namespace {

// The one workshop publish that can be under way. It has to outlive the script call that starts
// it, because the share and publish answers arrive in later callbacks.
struct State {
  bool inProgress = false;
  bool shareFailed = false;
  // Shares still to answer; the callback that brings it to 0 decides whether to publish.
  int32_t pending = 0;
  std::string file, preview, title, description;
};
State s;

// Turns a null string argument into an empty one, so callers can take its length or pass it on
// without a null test. The index is not checked against the number of arguments.
const char* Text(const ScriptValue* args, int n) { return args[n].str ? args[n].str : ""; }

// Forget, write, mark for every platform.
bool WriteCloudFile(const char* name, const void* data, int32_t size) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  if (!cloud) return false;
  cloud->FileForget(name);
  if (!cloud->FileWrite(name, data, size)) return false;
  // -1 has every bit set, which selects all platforms. The outcome is not part of the return
  // value: once FileWrite has succeeded, the write counts as done.
  cloud->SetSyncPlatforms(name, -1);
  return true;
}

void Answer(ScriptValue* result, bool yes) { Value_SetReal(result, yes ? 1 : 0); }

void CloudForApp(ScriptValue* result, ScriptValue*) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  Answer(result, cloud && cloud->IsCloudEnabledForApp());
}
void CloudForAccount(ScriptValue* result, ScriptValue*) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  Answer(result, cloud && cloud->IsCloudEnabledForAccount());
}
void Persisted(ScriptValue* result, ScriptValue* args) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  Answer(result, cloud && cloud->FilePersisted(Text(args, 0)));
}
void Quota(ScriptValue* result, bool total) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  // Starting from 0 means the script gets 0 when there is no back end or when GetQuota leaves the
  // values alone.
  int32_t all = 0, available = 0;
  if (cloud) cloud->GetQuota(&all, &available);
  Value_SetReal(result, total ? all : available);
}
// Table rows take only a result and the arguments, so these two wrappers supply the flag that
// picks which half of the quota to return.
void QuotaTotal(ScriptValue* result, ScriptValue*) { Quota(result, true); }
void QuotaFree(ScriptValue* result, ScriptValue*) { Quota(result, false); }

void FileWrite(ScriptValue* result, ScriptValue* args) {
  const char* text = Text(args, 1);
  // The size never reaches past the text's end.
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // Clamped to the range 0 to length: for the text "hello", a requested 99 becomes 5 and -3
  // becomes 0.
  int32_t size = Steam_ArgInt(args, 2);
  if (size > length) size = length;
  if (size < 0) size = 0;
  Answer(result, WriteCloudFile(Text(args, 0), text, size));
}

// Collects the whole local file in memory first, because the cloud write takes a single buffer.
// The binary mode keeps line endings and zero bytes as they are on disk.
void FileWriteFile(ScriptValue* result, ScriptValue* args) {
  std::string path;
  if (!Steam_FindLocalFile(Text(args, 1), &path)) {
    dbg_csol.Output("Failed to find local file %s\n", Text(args, 1));
    Answer(result, false);
    return;
  }
  FILE* f = File_OpenRegular(path.c_str(), "rb");
  if (!f) {
    dbg_csol.Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
    Answer(result, false);
    return;
  }
  std::vector<char> bytes;
  // A file of 10000 bytes arrives as blocks of 4096, 4096 and 1808, and the next read returns 0
  // and ends the loop.
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
  std::fclose(f);
  Answer(result, WriteCloudFile(Text(args, 0), bytes.data(), static_cast<int32_t>(bytes.size())));
}

// Sets result only after a complete read; each early return leaves it as the caller passed it in.
void FileRead(ScriptValue* result, ScriptValue* args) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  const char* name = Text(args, 0);
  if (!cloud) return;
  if (!cloud->FileExists(name)) {
    dbg_csol.Output("File read failed: file does not exist\n");
    return;
  }
  const int32_t size = cloud->GetFileSize(name);
  if (size <= 0) return;
  std::string bytes(static_cast<size_t>(size), '\0');
  // A short read is dropped whole, so a script never gets a text padded with the zero bytes the
  // buffer was filled with.
  if (cloud->FileRead(name, bytes.data(), size) != size) return;
  // c_str() carries no length, so the script's text ends at the first zero byte in the file.
  Value_SetString(result, bytes.c_str());
}

void FileDelete(ScriptValue* result, ScriptValue* args) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  Answer(result, cloud && cloud->FileDelete(Text(args, 0)));
}
void FileExists(ScriptValue* result, ScriptValue* args) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  Answer(result, cloud && cloud->FileExists(Text(args, 0)));
}
void FileSize(ScriptValue* result, ScriptValue* args) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  Value_SetReal(result, cloud ? cloud->GetFileSize(Text(args, 0)) : 0);
}

// Only logs, and leaves the publish state alone, so a plain share can finish during a publish
// without disturbing its count.
void OnLoggedShare(SteamCallResult*, void* record, bool ioFailure) {
  const auto* r = static_cast<SteamFileShareRecord*>(record);
  if (ioFailure)
    dbg_csol.Output("File share failed : IO Failure\n");
  else if (r->result != 1)
    dbg_csol.Output("File share failed with error: %d\n", r->result);
  else
    dbg_csol.Output("File share success\n");
}

void FileShare(ScriptValue* result, ScriptValue* args) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  const char* name = Text(args, 0);
  if (!Steam_LoggedOn()) {
    dbg_csol.Output("File share failed: must be logged on\n");
    Answer(result, false);
    return;
  }
  if (!cloud || !cloud->FileExists(name)) {
    dbg_csol.Output("File share failed: \"%s\" does not exist, must write first\n", name);
    Answer(result, false);
    return;
  }
  dbg_csol.Output("Uploading %s to cloud...\n", name);
  // The answer comes later, in OnLoggedShare; the 1 returned below means the checks passed, not
  // that the upload succeeded.
  Steam_StartCallResult(cloud->FileShare(name), kSteamFileShareResult, sizeof(SteamFileShareRecord), OnLoggedShare,
                        0);
  Answer(result, true);
}

void OnPublished(SteamCallResult*, void* record, bool ioFailure) {
  const auto* r = static_cast<SteamPublishRecord*>(record);
  if (!ioFailure && r->result == 1)
    dbg_csol.Output("workshop publish success\n");
  else
    dbg_csol.Output("Error publishing to workshop - error code %d\n", r->result);
  // Cleared on success and failure alike, since Publish refuses to start while it is set.
  s.inProgress = false;
}

// Runs once for each share that Publish started. A failure is remembered in shareFailed instead of
// ending the publish at once, so the state stays reserved until the other share has answered too.
void OnPublishShare(SteamCallResult*, void* record, bool ioFailure) {
  const auto* r = static_cast<SteamFileShareRecord*>(record);
  if (ioFailure) {
    dbg_csol.Output("File share failed: IO Failure\n");
    s.shareFailed = true;
  } else if (r->result != 1) {
    dbg_csol.Output("File share failed with error: %d\n", r->result);
    s.shareFailed = true;
  } else {
    dbg_csol.Output("File share success\n");
  }
  // With a preview, the first answer takes pending from 2 to 1 and returns here; the second takes
  // it to 0 and goes on to publish.
  if (--s.pending > 0) return;
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  if (s.shareFailed || !cloud) {
    s.inProgress = false;
    return;
  }
  const uint64_t call = cloud->PublishWorkshopFile(s.file.c_str(), s.preview.c_str(), Steam_AppId(),
                                                   s.title.c_str(), s.description.c_str(), 0, 0);
  // A publish that does not start never answers; the publish is over.
  if (!Steam_StartCallResult(call, kSteamPublishFileResult, sizeof(SteamPublishRecord), OnPublished, 0))
    s.inProgress = false;
}

void Publish(ScriptValue* result, ScriptValue* args) {
  SteamRemoteStorageApi* cloud = Steam_RemoteStorage();
  const char* file = Text(args, 0);
  const char* preview = Text(args, 1);
  // Set first so that each refusal below can simply return; only the last line changes the answer
  // to 1.
  Answer(result, false);
  if (s.inProgress) {
    dbg_csol.Output("Workshop publish already in progress...\n");
    return;
  }
  if (!cloud) return;
  // The preview is optional, so an empty one is not looked up. These checks run before any state
  // changes, which leaves nothing to undo on refusal.
  for (const char* name : {file, preview}) {
    if (name == preview && *preview == '\0') continue;
    if (!cloud->FileExists(name)) {
      dbg_csol.Output("Write file \"%s\" to remote storage first\n", name);
      return;
    }
  }
  if (!Steam_LoggedOn()) {
    dbg_csol.Output("Workshop publish error - user must be logged on\n");
    return;
  }
  dbg_csol.Output("workshop publish - uploading to cloud...\n");
  s.inProgress = true;
  s.shareFailed = false;
  s.pending = 0;
  // Copied because OnPublishShare uses them after this call has returned, when the script's
  // argument strings may be gone.
  s.file = file;
  s.preview = preview;
  s.title = Text(args, 2);
  s.description = Text(args, 3);
  // Count the shares first: a share answering at once must not finish early.
  const bool withPreview = *preview != '\0';
  s.pending = withPreview ? 2 : 1;
  int32_t started = 0;
  if (Steam_StartCallResult(cloud->FileShare(file), kSteamFileShareResult, sizeof(SteamFileShareRecord),
                            OnPublishShare, 0))
    ++started;
  if (withPreview && Steam_StartCallResult(cloud->FileShare(preview), kSteamFileShareResult,
                                           sizeof(SteamFileShareRecord), OnPublishShare, 0))
    ++started;
  // A share that did not start never answers: count it as failed.
  if (started < s.pending) {
    s.shareFailed = true;
    // If only one of two shares started, pending becomes 1, so that share's later answer reaches
    // 0, finds shareFailed set and ends the publish without sending it.
    s.pending = started;
    // With no share started, no callback will come to clear the flag, and it would block every
    // later publish.
    if (started == 0) s.inProgress = false;
  }
  Answer(result, true);
}

const SteamWorkRow kRows[] = {
    {"steam_is_cloud_enabled_for_app", CloudForApp},
    {"steam_is_cloud_enabled_for_account", CloudForAccount},
    {"steam_file_persisted", Persisted},
    {"steam_get_quota_total", QuotaTotal},
    {"steam_get_quota_free", QuotaFree},
    {"steam_file_write", FileWrite},
    {"steam_file_write_file", FileWriteFile},
    {"steam_file_read", FileRead},
    {"steam_file_delete", FileDelete},
    {"steam_file_exists", FileExists},
    {"steam_file_size", FileSize},
    {"steam_file_share", FileShare},
    {"steam_publish_workshop_file", Publish},
};

}  // namespace

// The table points at kRows, which lives as long as the program, and the count is computed from
// the array, so adding a row needs no other change here.
SteamWorkTable Steam_CloudWork() { return {kRows, sizeof kRows / sizeof kRows[0]}; }

// Resetting the whole state also clears inProgress, so a publish cut off by a shutdown does not
// block the first one after a restart.
void Steam_CloudStart() { s = {}; }
void Steam_CloudShutdown() { s = {}; }
