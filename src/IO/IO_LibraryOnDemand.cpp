/*
 * Opens libcurl and libzip at run time and fills a table of function pointers for each. The first
 * call of a getter runs its loader, which opens the library, looks up the names one by one and
 * hands the table out only if all were found. The result, null included, stays in a function-local
 * static, so a failed load is not tried again and threads arriving during the first call wait for
 * it.
 */
#include "IO/IO_LibraryOnDemand.h"

#include <string>

#include "Platform/Console.h"
#include "Platform/Platform_Library.h"

namespace {

// Fills each entry point of a table in order; false when one is missing.
struct Binder {
  void* library;
  bool ok = true;
  // F is deduced from the slot, so the address found is cast to the type declared in the table.
  template <typename F>
  void operator()(F* slot, const char* name) {
    void* at = Library_Find(library, name);
    // One miss is remembered while the remaining names are still looked up, so a partly filled
    // table is possible but is never returned.
    if (!at) ok = false;
    *slot = reinterpret_cast<F>(at);
  }
};

// The sonames the development packages link against.
void* Load(const char* soname) {
  std::string error;
  void* library = Library_Open(soname, &error);
  if (!library) dbg_csol.Output("%s cannot be loaded: %s\n", soname, error.c_str());
  return library;
}

const CurlApi* LoadCurl() {
  // Static, because callers keep a pointer to it after this function returns.
  static CurlApi api;
  void* library = Load("libcurl.so.4");
  if (!library) return nullptr;
  Binder b{library};
  b(&api.global_init, "curl_global_init");
  b(&api.global_cleanup, "curl_global_cleanup");
  b(&api.easy_init, "curl_easy_init");
  b(&api.easy_cleanup, "curl_easy_cleanup");
  b(&api.easy_setopt, "curl_easy_setopt");
  b(&api.easy_getinfo, "curl_easy_getinfo");
  b(&api.easy_strerror, "curl_easy_strerror");
  b(&api.multi_init, "curl_multi_init");
  b(&api.multi_cleanup, "curl_multi_cleanup");
  b(&api.multi_add_handle, "curl_multi_add_handle");
  b(&api.multi_remove_handle, "curl_multi_remove_handle");
  b(&api.multi_perform, "curl_multi_perform");
  b(&api.multi_poll, "curl_multi_poll");
  b(&api.multi_info_read, "curl_multi_info_read");
  b(&api.slist_append, "curl_slist_append");
  b(&api.slist_free_all, "curl_slist_free_all");
  // Kept loaded for the rest of the process: its global state and threads
  // may outlive any one request.
  return b.ok ? &api : nullptr;
}

const ZipApi* LoadZip() {
  static ZipApi api;
  void* library = Load("libzip.so.4");
  if (!library) return nullptr;
  Binder b{library};
  b(&api.open, "zip_open");
  b(&api.fdopen, "zip_fdopen");
  b(&api.close, "zip_close");
  b(&api.get_num_entries, "zip_get_num_entries");
  b(&api.stat_init, "zip_stat_init");
  b(&api.stat_index, "zip_stat_index");
  b(&api.fopen_index, "zip_fopen_index");
  b(&api.fread, "zip_fread");
  b(&api.fclose, "zip_fclose");
  return b.ok ? &api : nullptr;
}

}  // namespace

const CurlApi* CurlApi_Get() {
  static const CurlApi* const api = LoadCurl();
  return api;
}

const ZipApi* ZipApi_Get() {
  static const ZipApi* const api = LoadZip();
  return api;
}
