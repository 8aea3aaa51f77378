#pragma once
// Base64 text with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "="
// completing the last group.
#include <cstddef>

// The bytes Base64_Encode writes for count input bytes, terminator included.
constexpr size_t Base64_EncodedSize(size_t count) { return (count + 2) / 3 * 4 + 1; }

// Writes the Base64 text of count bytes to out and always terminates it, so
// out must hold Base64_EncodedSize(count) bytes. A count of 0 writes an empty
// text. Returns the text's length.
size_t Base64_Encode(const void* bytes, size_t count, char* out);

// Decodes text up to its first "=" or first character outside the alphabet
// (white space included) into out, writing at most capacity bytes. With
// terminate set a 0 byte follows the decoded bytes, within the capacity.
// Returns the number of decoded bytes written (the terminator not counted).
size_t Base64_Decode(const char* text, void* out, size_t capacity, bool terminate);
