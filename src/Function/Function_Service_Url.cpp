// url_open and its two longer forms, url_get_domain.
#include <strings.h>

#include <cstring>
#include <string>

#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Service_Internal.h"
#include "Platform/Platform_Services.h"

namespace {

constexpr const char* kProtocolMissing =
    "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.";

// A full path as a file URI: "file://" and the path with every byte outside
// the unreserved characters and "/" percent-encoded.
std::string FileUri(const char* path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    const unsigned char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-._~/", c)) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

void OpenUrl(const char* text) {
  const char* colon = std::strchr(text, ':');
  if (!colon || colon == text + 1) {
    // A file name (a drive letter counts as one): the save area, then the game folder.
    const ServiceFileSystem* files = Services_Files();
    char path[SERVICE_PATH_SIZE];
    path[0] = '\0';
    if (files->saveFileExists(text)) {
      files->savePath(path, sizeof path, text);
    } else if (files->bundleFileExists(text)) {
      files->bundlePath(path, sizeof path, text);
    } else {
      Code_Error_Report(kProtocolMissing, false);
      return;
    }
    if (path[0]) {
      Platform_OpenURL(FileUri(path).c_str());
      return;
    }
  }
  if (strncasecmp(text, "file:/", 6) == 0) {
    Code_Error_Report("file URI protocol not support.", false);
    return;
  }
  Platform_OpenURL(text);
}

// Every form opens its first argument only.
BUILTIN(F_UrlOpen) {
  Value_SetReal(result, 0.0);
  const BuiltinFunction* entry = Code_CurrentBuiltin;
  const int expected = entry && entry->argc > 0 ? entry->argc : 1;
  if (argc != expected) {
    Code_Error_Report("Illegal argument count", false);
    return;
  }
  if (args[0].Kind() != VALUE_STRING || !args[0].str) {
    Code_Error_Report("Illegal argument type", false);
    return;
  }
  OpenUrl(args[0].str);
}

BUILTIN(F_UrlGetDomain) {
  Value_SetString(result, "localhost");
}

}  // namespace

void Function_Service_RegisterUrl() {
  static const BuiltinEntry entries[] = {
      {"url_open", F_UrlOpen, 1},
      {"Vexa_OpenURL", F_UrlOpen, 1},
      {"url_open_ext", F_UrlOpen, 2},
      {"Vexa_OpenURL_ext", F_UrlOpen, 2},
      {"url_open_full", F_UrlOpen, 3},
      {"Vexa_OpenURL_full", F_UrlOpen, 3},
      {"url_get_domain", F_UrlGetDomain, 1},
  };
  Code_Function_AddAll(entries);
}
