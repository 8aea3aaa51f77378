#pragma once
// What travels on the wire: the 12-byte packet header, the debugger's 44-byte
// header, the connect greeting and the refusal. Both ends of every
// connection share these values. Words are 32-bit little-endian.
//
// Packet:    tag NET_FRAME_TAG, 12, payload length, then the payload.
// Debugger:  tag NET_DEBUG_TAG, 44, total length (header included), ...
// Greeting:  server -> client NET_GREETING (17 characters and a zero byte);
//            client -> server NET_ANSWER_WORD1, NET_ANSWER_WORD2, 16, 0;
//            server -> client NET_REPLY_WORD1, NET_REPLY_WORD2, 12.
// Refusal:   a full server sends NET_REFUSAL (6 bytes) and closes.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t NET_FRAME_TAG = 0xDEADC0DEu;
constexpr uint32_t NET_DEBUG_TAG = 0xBE5EDB9Au;
constexpr int32_t NET_HEADER_SIZE = 12;
constexpr int32_t NET_DEBUG_HEADER_SIZE = 44;

// The largest message a peer may announce (header included): 64 MB. A header
// announcing more drops the connection; nothing is allocated for it.
constexpr int32_t NET_MAX_MESSAGE = 64 << 20;

constexpr char NET_GREETING[] = "VXNET GREETING 01";
constexpr int32_t NET_GREETING_SIZE = 18;
static_assert(sizeof NET_GREETING == NET_GREETING_SIZE);
constexpr uint32_t NET_ANSWER_WORD1 = 0x56584E31u;
constexpr uint32_t NET_ANSWER_WORD2 = 0xC1E47A5Bu;
constexpr int32_t NET_ANSWER_SIZE = 16;
constexpr uint32_t NET_REPLY_WORD1 = 0x56584E32u;
constexpr uint32_t NET_REPLY_WORD2 = 0x3F0A9D26u;
constexpr int32_t NET_REPLY_SIZE = 12;
constexpr char NET_REFUSAL[] = "NOROOM";
constexpr int32_t NET_REFUSAL_SIZE = 6;

inline uint32_t Net_Word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Net_PutWord(uint8_t* p, uint32_t w) {
  p[0] = uint8_t(w);
  p[1] = uint8_t(w >> 8);
  p[2] = uint8_t(w >> 16);
  p[3] = uint8_t(w >> 24);
}

// The 16-byte answer and the 12-byte reply as sent.
inline void Net_MakeAnswer(uint8_t out[NET_ANSWER_SIZE]) {
  Net_PutWord(out, NET_ANSWER_WORD1);
  Net_PutWord(out + 4, NET_ANSWER_WORD2);
  Net_PutWord(out + 8, NET_ANSWER_SIZE);
  Net_PutWord(out + 12, 0);
}
inline void Net_MakeReply(uint8_t out[NET_REPLY_SIZE]) {
  Net_PutWord(out, NET_REPLY_WORD1);
  Net_PutWord(out + 4, NET_REPLY_WORD2);
  Net_PutWord(out + 8, NET_REPLY_SIZE);
}

// Whether the n bytes in hand are the start of the expected bytes (n may be
// less than count; only the first count bytes are compared).
inline bool Net_IsPrefixOf(const uint8_t* have, int32_t n, const uint8_t* expected, int32_t count) {
  return std::memcmp(have, expected, static_cast<size_t>(n < count ? n : count)) == 0;
}

// How the first bytes of a message read.
enum class NetHeader {
  Partial,   // fewer than 12 bytes that may still become a header: wait
  Unframed,  // raw data
  Framed,    // a packet or debugger header; *total is the message size
  Bad,       // a header whose length is out of range
};

// Reads the header of the n bytes in hand (n <= 12 counts).
inline NetHeader Net_ClassifyHeader(const uint8_t* p, int32_t n, int32_t* total) {
  uint8_t frame[8], debug[8];
  Net_PutWord(frame, NET_FRAME_TAG);
  Net_PutWord(frame + 4, NET_HEADER_SIZE);
  Net_PutWord(debug, NET_DEBUG_TAG);
  Net_PutWord(debug + 4, NET_DEBUG_HEADER_SIZE);
  const int32_t k = n < 8 ? n : 8;
  const bool isFrame = std::memcmp(p, frame, size_t(k)) == 0;
  const bool isDebug = std::memcmp(p, debug, size_t(k)) == 0;
  if (!isFrame && !isDebug) return NetHeader::Unframed;
  if (n < NET_HEADER_SIZE) return NetHeader::Partial;
  const uint32_t word = Net_Word(p + 8);
  if (isFrame) {
    if (word > uint32_t(NET_MAX_MESSAGE - NET_HEADER_SIZE)) return NetHeader::Bad;
    *total = int32_t(word) + NET_HEADER_SIZE;
    return NetHeader::Framed;
  }
  // The debugger's requests are as short as their 16-byte header: any
  // length that covers the 12 bytes read here is gathered.
  if (word < uint32_t(NET_HEADER_SIZE) || word > uint32_t(NET_MAX_MESSAGE)) return NetHeader::Bad;
  *total = int32_t(word);
  return NetHeader::Framed;
}
