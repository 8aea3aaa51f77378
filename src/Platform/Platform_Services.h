#pragma once
// The platform hooks of the service built-ins: everything those built-ins
// need to ask the operating system goes through here, so the built-ins stay
// the same on every platform. On Linux a few hooks ask the system (locale,
// kernel version, network, GL strings, the machine identifier, SDL for the
// clipboard and for opening URLs); the rest give the fixed answers of a
// platform without mobile, store or social services.
#include <cstdint>
#include <string>

// ---- Program priority -------------------------------------------------------
// The nice value of a script priority -3..3 (outside: 0, normal).
int Platform_PriorityNice(int priority);
// Applies it to the calling thread; a refusal (no privilege) is ignored.
void Platform_SetProgramPriority(int priority);

// ---- Clipboard (SDL; needs the video system) -------------------------------------
bool Platform_ClipboardHasText();
// A new managed UTF-8 text, or null when the clipboard holds none.
char* Platform_ClipboardGetText();
bool Platform_ClipboardSetText(const char* text);

// ---- Shell ----------------------------------------------------------------------------
// Opens a URL or "file:/" path with the desktop's handler; returns 0.
int Platform_OpenURL(const char* text);
// Tests replace the opener (null restores SDL's).
using PlatformUrlOpener = void (*)(const char* text);
void Platform_SetUrlOpener(PlatformUrlOpener opener);

// ---- Queries ------------------------------------------------------------------------
// The kernel version as major x 65536 + minor; -1 when it cannot be read.
int Platform_GetOSVersion();
// Parses a kernel release text ("6.1.0-13-amd64"); -1 when it has no number.
int Platform_ParseOSVersion(const char* release);
// The main window's client size.
int Platform_GetDisplayWidth();
int Platform_GetDisplayHeight();
// New managed texts from the locale in LANG: the language code ("da"), "--"
// when unset or not a known language; the region ("DK", at most 9
// characters), empty when LANG names none.
char* Platform_GetLanguage();
char* Platform_GetRegion();
// The same from a given locale name (null reads as unset).
char* Platform_LanguageOf(const char* locale);
char* Platform_RegionOf(const char* locale);
int Platform_GetDPIX();
int Platform_GetDPIY();
// An interface other than loopback is up and has an address.
bool Platform_IsNetworkConnected();
// "player": the prefix of the per-user files (the achievement cache).
const char* Platform_GetUserPrefix();
char* Platform_NewEmptyString();
// The display adapter of the current GL context: false without a context.
struct PlatformAdapter {
  std::string name;        // the renderer text
  std::string deviceName;  // the vendor text
  int32_t driverVersionHigh;   // driver version major x 65536 + minor
  uint32_t driverVersionLow;   // release x 65536 + build
  char identifier[40];   // a stable GUID-form text made from the two texts
};
bool Platform_GetAdapter(int index, PlatformAdapter* out);
// A new managed text: the machine identifier from /etc/machine-id (the
// first line, white space trimmed), "NOT SUPPORTED" when it cannot be read.
char* Platform_GetMachineId();
// Tests read another file (null restores /etc/machine-id).
void Platform_SetMachineIdPath(const char* path);
// The real opener and the real id file again (Platform_Reset).
void Platform_Services_Reset();

// ---- Fixed answers ------------------------------------------------------------------
int Platform_GetOrientation();
void Platform_LockOrientation(bool landscape, bool landscapeFlipped, bool portrait, bool portraitFlipped);
int Platform_GetOSType();
int Platform_GetDevice();
int Platform_GetCPUDetails();
// Achievements and scores: nothing is sent here; 0.
int Platform_SendAchievement(int type, const char* name, int32_t value);
int Platform_SendScore(int type, const char* name, float value);
// The per-step service hook (empty).
void Platform_Step();
