#pragma once
// Building debugger requests and reading replies in tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Debug/Debug_Remote.h"
#include "Networking/Networking_Wire.h"

// A request: the header is filled in by Bytes().
class Packet {
 public:
  explicit Packet(uint32_t type) : m_type(type) {}
  Packet& U32(uint32_t v) { return Raw(&v, 4); }
  Packet& S32(int32_t v) { return Raw(&v, 4); }
  Packet& U64(uint64_t v) { return Raw(&v, 8); }
  Packet& F64(double v) { return Raw(&v, 8); }
  Packet& Str(const std::string& s) {
    U32(uint32_t(s.size() + 1));
    Raw(s.c_str(), s.size() + 1);
    return *this;
  }
  Packet& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    m_body.insert(m_body.end(), b, b + n);
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(16);
    Net_PutWord(out.data(), NET_DEBUG_TAG);
    Net_PutWord(out.data() + 4, 44);
    Net_PutWord(out.data() + 8, uint32_t(16 + m_body.size()));
    Net_PutWord(out.data() + 12, m_type);
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
  }

 private:
  uint32_t m_type;
  std::vector<uint8_t> m_body;
};

// A reply read field by field; reading past the end fails the test's check
// through Ok().
class Reply {
 public:
  Reply() = default;
  explicit Reply(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  uint32_t U32() { return Take<uint32_t>(); }
  int32_t S32() { return Take<int32_t>(); }
  uint64_t U64() { return Take<uint64_t>(); }
  double F64() { return Take<double>(); }
  float F32() { return Take<float>(); }
  std::string Str() {
    const uint32_t n = U32();
    if (!m_ok || n == 0 || m_at + n > m_bytes.size()) {
      m_ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(&m_bytes[m_at]), n - 1);
    m_at += n;
    return s;
  }
  void Skip(size_t n) { m_at += n; }
  size_t Left() const { return m_at <= m_bytes.size() ? m_bytes.size() - m_at : 0; }
  size_t Size() const { return m_bytes.size(); }
  size_t At() const { return m_at; }
  bool Ok() const { return m_ok; }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  template <class T>
  T Take() {
    T v{};
    if (m_at + sizeof(T) > m_bytes.size()) {
      m_ok = false;
      return v;
    }
    std::memcpy(&v, &m_bytes[m_at], sizeof(T));
    m_at += sizeof(T);
    return v;
  }
  std::vector<uint8_t> m_bytes;
  size_t m_at = 0;
  bool m_ok = true;
};

// Keeps every reply sent.
class Recorder : public DebugConnection {
 public:
  void Send(const uint8_t* bytes, int32_t length) override { sent.emplace_back(bytes, bytes + length); }
  std::vector<std::vector<uint8_t>> sent;
};

// Sends one request through the packet handler; the reply's body (after the
// 12-byte header, which is checked) or an empty reply when none was sent.
inline Reply Exchange(const Packet& p, uint32_t* type = nullptr) {
  static Buffer_Standard reply(64, BUFFER_GROW, 1);
  Recorder r;
  const std::vector<uint8_t> bytes = p.Bytes();
  ProcessDebugPacket(&r, &reply, bytes.data(), int32_t(bytes.size()));
  if (r.sent.empty()) return Reply();
  Reply whole(r.sent.back());
  if (whole.U32() != NET_DEBUG_TAG || whole.U32() != r.sent.back().size()) return Reply();
  const uint32_t t = whole.U32();
  if (type) *type = t;
  return Reply(std::vector<uint8_t>(r.sent.back().begin() + 12, r.sent.back().end()));
}
