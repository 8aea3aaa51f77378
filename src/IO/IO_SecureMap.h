#pragma once
// Secure map files: a map kept in the save area as its JSON text in Base64,
// after an 80-digit signature that binds the file to this machine and to its
// content. A file from another machine, or changed in any character, is
// refused.
//
//   offset 0    80 hexadecimal digits: the signature
//   offset 80   Base64 of the map's JSON text and its terminating zero byte
#include <cstddef>
#include <cstdint>

constexpr size_t SECURE_SIGNATURE_SIZE = 80;

// A new managed text of 80 hexadecimal digits: the first 40 depend on the
// machine identifier alone, the last 40 on it and the body (the Base64 text).
char* DsMap_SecureSignature(const char* body, size_t length);
// Whether the first 80 characters of text are this machine's signature of
// the rest.
bool DsMap_SecureCheck(const char* text, size_t length);

// Writes the map (a handle) to the named save-area file; nothing is written
// when the handle names no map. False when nothing was written.
bool DsMap_SecureSave(int32_t map, const char* filename);
// The handle of a new map read from the named save-area file, or -1.
int32_t DsMap_SecureLoad(const char* filename);
