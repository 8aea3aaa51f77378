/*
 * Answers questions about the machine and the desktop, such as system version, locale, network and
 * graphics adapter, and passes clipboard texts and links on to SDL. The functions mostly work
 * independently; the URL opener and the id-file path are the only settings kept between calls, and
 * Platform_Services_Reset restores both. Texts returned as char* are new managed copies, or null
 * from an empty clipboard. The clipboard needs SDL's video part running and Platform_GetAdapter
 * needs a current GL context; without them they report failure or nothing.
 */
#include "Platform/Platform_Services.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <nettle/md5.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Platform_String.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

// ---- Program priority ----------------------------------------------------------

int Platform_PriorityNice(int priority) {
  // Nice values run opposite to priority, so 2 becomes -10, and an unknown number counts as
  // normal. Negative values usually need a privilege; Platform_SetProgramPriority ignores a
  // refusal.
  switch (priority) {
    case -3: return 19;   // idle
    case -2: return 10;   // lowest
    case -1: return 5;    // below normal
    case 1: return -5;    // above normal
    case 2: return -10;   // high
    case 3: return -20;   // real-time
    default: return 0;    // normal
  }
}

// The nice value is a per-thread attribute on Linux: who = 0 is the
// calling thread, the main thread that runs the game.
void Platform_SetProgramPriority(int priority) { (void)setpriority(PRIO_PROCESS, 0, Platform_PriorityNice(priority)); }

// ---- Clipboard -------------------------------------------------------------------

bool Platform_ClipboardHasText() { return SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText() == SDL_TRUE; }

char* Platform_ClipboardGetText() {
  if (!Platform_ClipboardHasText()) return nullptr;
  char* text = SDL_GetClipboardText();
  if (!text) return nullptr;
  // SDL's text has to go back through SDL_free, so the caller gets a managed copy. An empty text
  // gives null, just as a missing one does.
  char* copy = *text ? String_Duplicate(text) : nullptr;
  SDL_free(text);
  return copy;
}

bool Platform_ClipboardSetText(const char* text) {
  return text && SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text) == 0;
}

// ---- Shell -------------------------------------------------------------------------

namespace {
// The tests' stand-ins for the desktop's opener and the machine's id file.
struct State {
  PlatformUrlOpener opener = nullptr;
  std::string machineIdPath = "/etc/machine-id";
};
State s;
}  // namespace

// A fresh State takes its values from the member initialisers, so a field added there is reset as
// well.
void Platform_Services_Reset() { s = {}; }

void Platform_SetUrlOpener(PlatformUrlOpener opener) { s.opener = opener; }

// A text that begins with "-" would reach the desktop's opener as one of
// its options, and control characters belong in no URL: both are refused.
int Platform_OpenURL(const char* text) {
  if (!text || !*text || *text == '-') return 0;
  // Read as unsigned so that UTF-8 bytes from 0x80 up are not taken for negative numbers and
  // refused as control characters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20 || *p == 0x7F) return 0;
  }
  if (s.opener) {
    s.opener(text);
  } else {
    (void)SDL_OpenURL(text);  // a failure is not reported
  }
  // The result is 0 whether the text was refused or handed on.
  return 0;
}

// ---- Queries ---------------------------------------------------------------------------

int Platform_ParseOSVersion(const char* release) {
  if (!release) return -1;
  int major = 0, minor = 0;
  // A major number alone is enough and leaves minor at 0. The limits keep the packed value inside
  // an int: 32767 * 65536 + 65535 is exactly 2147483647.
  if (std::sscanf(release, "%d.%d", &major, &minor) < 1 || major < 0 || minor < 0 || major > 32767) return -1;
  if (minor > 65535) minor = 65535;
  // Release "6.1.0-18" gives 6 * 65536 + 1 = 393217.
  return major * 65536 + minor;
}

int Platform_GetOSVersion() {
  struct utsname name;
  if (uname(&name) != 0) return -1;
  return Platform_ParseOSVersion(name.release);
}

int Platform_GetDisplayWidth() { return Window_ClientSize.width; }
int Platform_GetDisplayHeight() { return Window_ClientSize.height; }

namespace {

// The language codes the game may be told: the primary languages a desktop
// system reports, in their usual two- or three-letter codes.
const char* const kLanguages[] = {
    "af",  "sq",  "gsw", "am",  "ar",  "hy",  "as",  "az",  "ba",  "eu",  "be",  "bn",  "br",  "bg",  "ku",
    "chr", "ca",  "zh",  "co",  "hr",  "cs",  "da",  "prs", "dv",  "nl",  "en",  "et",  "fo",  "fil", "fi",
    "fr",  "fy",  "gl",  "ka",  "de",  "el",  "kl",  "gu",  "ha",  "haw", "he",  "hi",  "hu",  "is",  "ig",
    "id",  "iu",  "ga",  "xh",  "zu",  "it",  "ja",  "kn",  "kk",  "kh",  "qut", "rw",  "kok", "ko",  "ky",
    "lo",  "lv",  "lt",  "dsb", "lb",  "mk",  "ms",  "ml",  "mt",  "mi",  "arn", "mr",  "moh", "mn",  "ne",
    "no",  "oc",  "or",  "ps",  "pl",  "pt",  "ff",  "pa",  "quz", "ro",  "rm",  "ru",  "sah", "smn", "sa",
    "nso", "tn",  "si",  "sk",  "sl",  "es",  "sw",  "sv",  "syr", "tg",  "tzm", "ta",  "tt",  "te",  "th",
    "bo",  "ti",  "tr",  "uk",  "hsb", "ur",  "ug",  "uz",  "vi",  "cy",  "wo",  "ii",  "yo",
};

// Locale codes that name one of those languages differently.
struct LanguageAlias {
  const char* locale;
  const char* code;
};
// Each code on the right is also in kLanguages, which keeps the answers within that list. The
// locale side must be lower case, because Platform_LanguageOf lowers the language before
// comparing.
const LanguageAlias kAliases[] = {
    {"nb", "no"}, {"nn", "no"}, {"km", "kh"}, {"iw", "he"}, {"in", "id"}, {"tl", "fil"}, {"ckb", "ku"},
};

// "ll_CC.codeset@modifier": the language and the region parts.
void SplitLocale(const char* locale, std::string* language, std::string* region) {
  // Both outputs are cleared first, so a null locale gives two empty parts. "de@euro" gives "de"
  // and no region, as no underscore follows the language.
  language->clear();
  region->clear();
  if (!locale) return;
  const char* p = locale;
  while (*p && *p != '_' && *p != '.' && *p != '@') language->push_back(*p++);
  if (*p == '_') {
    ++p;
    while (*p && *p != '.' && *p != '@') region->push_back(*p++);
  }
}

}  // namespace

// "nb_NO.UTF-8" is cut to "nb" and answered as "no". A null locale, "C" and unlisted languages all
// give "--".
char* Platform_LanguageOf(const char* locale) {
  std::string language, region;
  SplitLocale(locale, &language, &region);
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const LanguageAlias& a : kAliases) {
    if (language == a.locale) return String_Duplicate(a.code);
  }
  for (const char* code : kLanguages) {
    if (language == code) return String_Duplicate(code);
  }
  return String_Duplicate("--");
}

// The region name is at most 9 characters, cut at a character boundary.
char* Platform_RegionOf(const char* locale) {
  std::string language, region;
  SplitLocale(locale, &language, &region);
  size_t end = 0;
  // Each pass takes one lead byte and the continuation bytes (10xxxxxx) after it, so ten two-byte
  // characters are cut to nine, at byte 18.
  for (int chars = 0; end < region.size() && chars < 9; ++chars) {
    ++end;
    while (end < region.size() && (static_cast<unsigned char>(region[end]) & 0xC0) == 0x80) ++end;
  }
  return String_DuplicateN(region.c_str(), end);
}

// Only LANG is read; when it is unset the language is "--" and the region empty.
char* Platform_GetLanguage() { return Platform_LanguageOf(std::getenv("LANG")); }
char* Platform_GetRegion() { return Platform_RegionOf(std::getenv("LANG")); }

int Platform_GetDPIX() { return 96; }
int Platform_GetDPIY() { return 96; }

bool Platform_IsNetworkConnected() {
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (struct ifaddrs* a = list; a && !connected; a = a->ifa_next) {
    // Entries may come without an address, so that is tested before the family is read. One
    // running interface with an IPv4 or IPv6 address is enough; no remote host is contacted.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) {
      continue;
    }
    connected = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return connected;
}

const char* Platform_GetUserPrefix() { return "player"; }

// Gives a block of its own instead of a literal, so it can be freed like the other managed texts.
char* Platform_NewEmptyString() { return String_Duplicate(""); }

namespace {

const char* GLText(GLenum name) {
  // glGetString can give null, which neither a std::string nor the walk in DriverVersion can take.
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

// The driver's version: the last dotted number of the GL version text
// ("4.5 (Core Profile) Mesa 22.3.6" gives 22, 3, 6, 0).
void DriverVersion(const char* text, int32_t* high, uint32_t* low) {
  unsigned parts[4] = {0, 0, 0, 0};
  const char* last = nullptr;
  for (const char* p = text; *p; ++p) {
    // A number counts only at the start of the text or after a space, so the 3 and 6 inside
    // "22.3.6" do not replace its beginning.
    if (std::isdigit(static_cast<unsigned char>(*p)) && (p == text || *(p - 1) == ' ')) last = p;
  }
  // Parts that are not there stay 0. For 22.3.6 high becomes 22 * 65536 + 3 = 1441795 and low 6 *
  // 65536 = 393216.
  if (last) std::sscanf(last, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  *high = static_cast<int32_t>(((parts[0] & 0xFFFFu) << 16) | (parts[1] & 0xFFFFu));
  *low = ((parts[2] & 0xFFFFu) << 16) | (parts[3] & 0xFFFFu);
}

}  // namespace

bool Platform_GetAdapter(int index, PlatformAdapter* out) {
  // Only the current context's adapter is known, as index 0; on failure out is left untouched.
  if (index != 0 || !SDL_GL_GetCurrentContext()) return false;
  out->name = GLText(GL_RENDERER);
  out->deviceName = GLText(GL_VENDOR);
  DriverVersion(GLText(GL_VERSION), &out->driverVersionHigh, &out->driverVersionLow);
  // nettle's MD5 directly: the platform sits below the base's digests.
  md5_ctx md5;
  md5_init(&md5);
  // The driver version is left out of the hashed text, so an update that changes only the version
  // keeps the identifier.
  const std::string id = out->deviceName + "\n" + out->name;
  md5_update(&md5, id.size(), reinterpret_cast<const uint8_t*>(id.data()));
  uint8_t d[MD5_DIGEST_SIZE];
  md5_digest(&md5, MD5_DIGEST_SIZE, d);
  // The text takes 38 characters and a terminator; a smaller field would cut it.
  std::snprintf(out->identifier, sizeof out->identifier,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", d[0], d[1], d[2], d[3],
                d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15]);
  return true;
}

void Platform_SetMachineIdPath(const char* path) { s.machineIdPath = path ? path : "/etc/machine-id"; }

char* Platform_GetMachineId() {
  std::string id;
  // Reading stops at the line's end or after 1024 bytes. White space is then trimmed from both
  // ends, so a missing file, an empty line and a blank one all give "NOT SUPPORTED".
  if (FILE* f = std::fopen(s.machineIdPath.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n' && id.size() < 1024) id.push_back(static_cast<char>(c));
    std::fclose(f);
  }
  while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
  size_t start = 0;
  while (start < id.size() && std::isspace(static_cast<unsigned char>(id[start]))) ++start;
  id.erase(0, start);
  return String_Duplicate(id.empty() ? "NOT SUPPORTED" : id.c_str());
}

// ---- Fixed answers ------------------------------------------------------------------------

int Platform_GetOrientation() { return 0; }
void Platform_LockOrientation(bool, bool, bool, bool) {}
int Platform_GetOSType() { return 0; }
int Platform_GetDevice() { return -1; }
int Platform_GetCPUDetails() { return 0; }
// Achievements and scores go nowhere: the arguments are ignored and the answer is 0.
int Platform_SendAchievement(int, const char*, int32_t) { return 0; }
int Platform_SendScore(int, const char*, float) { return 0; }
void Platform_Step() {}
