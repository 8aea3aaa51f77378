#include "Steam/Steam_Main.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "Platform/Console.h"
#include "Run/Run_Header.h"
#include "Run/Run_Load.h"

namespace {

struct SteamState {
  bool started = false;
  bool failed = false;
  const char* failure = nullptr;
};

SteamState g_steam;
std::string g_appIdFolder;  // empty: the executable's folder

std::string ExecutableFolder() {
  std::string path = GetExecutablePath();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void WriteAppIdFile(int32_t appId) {
  const std::string folder = g_appIdFolder.empty() ? ExecutableFolder() : g_appIdFolder;
  const std::string path = folder + "/steam_appid.txt";
  dbg_csol.Output("steamfile:%s\n", path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    dbg_csol.Output("Failed to open %s\n", path.c_str());
    return;
  }
  std::fprintf(f, "%d", appId);
  std::fclose(f);
}

void Fail(const char* text) {
  g_steam.failed = true;
  g_steam.failure = text;
  dbg_csol.Output("SteamInit failed: %s\n", text);
}

}  // namespace

void Steam_Init() {
  if (g_steam.started || g_steam.failed) {
    dbg_csol.Output("Steam already initialised\n");
    return;
  }
  if (Run_SteamAppId == 0) return;
  WriteAppIdFile(Run_SteamAppId);
  dbg_csol.Output("Steam_Init\n");
  // No back-end library is part of this system: the load finds nothing.
  dbg_csol.Output("ERROR: Failed to load steam_api.dll error %d\n", ENOENT);
  Fail("Error loading steam_api.dll");
}

bool Steam_IsInitialised() { return g_steam.started; }

void Steam_Tick() {
  if (!g_steam.started) return;
}

void Steam_Shutdown() {
  if (!g_steam.started) return;
  dbg_csol.Output("Steam_Shutdown\n");
  g_steam.started = false;
}

void Steam_SetAppIdFolder(const char* folder) { g_appIdFolder = folder ? folder : ""; }

void Steam_ResetForTests() { g_steam = SteamState{}; }
