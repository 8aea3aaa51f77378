#pragma once
// libcurl and libzip are loaded the first time a game makes an HTTP request
// or unzips an archive, not when the process starts: with the libraries they
// bring (TLS, Kerberos, LDAP, SSH, crypto) they are about a third of what the
// dynamic loader would otherwise map and relocate before the first frame,
// for features most runs never use. Only their headers are used at build
// time; the entry points are looked up by name.
#include <curl/curl.h>
#include <zip.h>

struct CurlApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_global_cleanup) global_cleanup;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

struct ZipApi {
  decltype(&::zip_open) open;
  decltype(&::zip_fdopen) fdopen;
  decltype(&::zip_close) close;
  decltype(&::zip_get_num_entries) get_num_entries;
  decltype(&::zip_stat_init) stat_init;
  decltype(&::zip_stat_index) stat_index;
  decltype(&::zip_fopen_index) fopen_index;
  decltype(&::zip_fread) fread;
  decltype(&::zip_fclose) fclose;
};

// The entry points, loaded on the first call (from any thread); null when
// the library or one of its names cannot be found, and on every later call.
const CurlApi* CurlApi_Get();
const ZipApi* ZipApi_Get();
