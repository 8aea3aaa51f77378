/*
 * Turns atlas text into pages and regions in two passes. The first goes line by line: a line's
 * meaning depends on what came before it, and each key line fills the newest page or region. The
 * second lets the loader give pages their textures and sizes, then checks each region against its
 * page and works out its texture fractions. That order matters, because a page may get its size
 * only from the loader. The first problem ends the read with false and a message, and the output
 * then keeps whatever was read so far.
 */
#include "Skeleton/Skeleton_Atlas.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace skel {

namespace {

// Far more than any real atlas holds: a text that asks for more is refused
// before it can make the reader allocate without bound.
constexpr size_t kMaxPages = 4096;
constexpr size_t kMaxRegions = 1 << 20;
// Also keeps later sums small: a position plus a size is at most 131072, far inside an int.
constexpr int kMaxSide = 1 << 16;

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Up to max comma-separated integers; false when one is not a whole number
// in range.
bool Ints(const std::string& value, int* out, int count) {
  // Exactly count numbers are needed: for a count of 2, "4, 8" passes while "4" and "4,8,2" fail.
  const char* p = value.c_str();
  for (int i = 0; i < count; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise look
    // like one of this number's.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno || v < -kMaxSide || v > kMaxSide) return false;
    out[i] = static_cast<int>(v);
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  // Text left after the last number, an extra comma included, makes the value bad.
  return *p == 0;
}

struct Reader {
  Atlas* atlas;
  std::string* error;
  int line = 0;

  bool Fail(const std::string& what) {
    *error = "atlas line " + std::to_string(line) + ": " + what;
    return false;
  }

  bool PageKey(AtlasPage& page, const std::string& key, const std::string& value) {
    if (key == "size") {
      int v[2];
      // A size of 0 passes here; it is refused after the loader has had its chance to set one.
      if (!Ints(value, v, 2) || v[0] < 0 || v[1] < 0) return Fail("bad page size \"" + value + "\"");
      page.width = v[0];
      page.height = v[1];
    }
    return true;  // format, filter, repeat, pma and others change nothing here
  }

  bool RegionKey(AtlasRegion& r, const std::string& key, const std::string& value) {
    // Numbers land here first, so a bad value leaves the region's fields as they were.
    int v[4];
    if (key == "xy") {
      if (!Ints(value, v, 2)) return Fail("bad xy \"" + value + "\"");
      r.x = v[0], r.y = v[1];
    } else if (key == "size") {
      if (!Ints(value, v, 2) || v[0] < 0 || v[1] < 0) return Fail("bad size \"" + value + "\"");
      r.width = v[0], r.height = v[1];
    } else if (key == "bounds") {
      if (!Ints(value, v, 4) || v[2] < 0 || v[3] < 0) return Fail("bad bounds \"" + value + "\"");
      r.x = v[0], r.y = v[1], r.width = v[2], r.height = v[3];
    } else if (key == "orig") {
      if (!Ints(value, v, 2) || v[0] < 0 || v[1] < 0) return Fail("bad orig \"" + value + "\"");
      r.originalWidth = v[0], r.originalHeight = v[1];
    } else if (key == "offset") {
      if (!Ints(value, v, 2)) return Fail("bad offset \"" + value + "\"");
      r.offsetX = v[0], r.offsetY = v[1];
    } else if (key == "offsets") {
      if (!Ints(value, v, 4) || v[2] < 0 || v[3] < 0) return Fail("bad offsets \"" + value + "\"");
      r.offsetX = v[0], r.offsetY = v[1], r.originalWidth = v[2], r.originalHeight = v[3];
    } else if (key == "rotate") {
      if (value == "true" || value == "90") r.rotate = true;
      else if (value == "false" || value == "0") r.rotate = false;
      else return Fail("unsupported rotate \"" + value + "\"");
    } else if (key == "index") {
      if (!Ints(value, v, 1)) return Fail("bad index \"" + value + "\"");
      r.index = v[0];
    }
    return true;
  }
};

}  // namespace

const AtlasRegion* Atlas::Find(const std::string& name) const {
  // With duplicate names the first region in the text wins. The pointer leads into the vector and
  // lasts only until that is changed.
  for (const AtlasRegion& r : regions)
    if (r.name == name) return &r;
  return nullptr;
}

bool Atlas_Read(const char* text, size_t length, Atlas* out, std::string* error, AtlasPageLoader loader,
                void* context) {
  std::string ignored;
  if (!error) error = &ignored;
  *out = Atlas();
  if (!text) return *error = "no atlas text", false;
  Reader rd{out, error};
  // kPageKeys is entered only after a page is added and kRegionKeys only after a region is, so
  // back() below has an element to give.
  enum { kNeedPage, kPageKeys, kRegionKeys } state = kNeedPage;
  size_t at = 0;
  while (at < length) {
    size_t end = at;
    while (end < length && text[end] != '\n') ++end;
    const std::string raw(text + at, end - at);
    // Steps over the newline; after a last line without one this is length + 1, which ends the
    // loop.
    at = end + 1;
    ++rd.line;
    // Ints reads its value as a C string and would stop at a zero byte, missing what follows it.
    if (raw.find('\0') != std::string::npos) return rd.Fail("a zero byte");
    const std::string line = Trim(raw);
    if (line.empty()) {
      state = kNeedPage;
      continue;
    }
    const size_t colon = line.find(':');
    // Tested before the colon, so a page's name may contain one; a region's name may not, as its
    // line would be taken for a key.
    if (state == kNeedPage) {
      if (out->pages.size() >= kMaxPages) return rd.Fail("too many pages");
      AtlasPage page;
      page.name = line;
      out->pages.push_back(page);
      state = kPageKeys;
      continue;
    }
    if (colon != std::string::npos) {
      const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
      if (state == kPageKeys) {
        if (!rd.PageKey(out->pages.back(), key, value)) return false;
      } else if (!rd.RegionKey(out->regions.back(), key, value)) {
        return false;
      }
      continue;
    }
    if (out->regions.size() >= kMaxRegions) return rd.Fail("too many regions");
    AtlasRegion r;
    r.name = line;
    r.page = static_cast<int>(out->pages.size()) - 1;
    out->regions.push_back(r);
    state = kRegionKeys;
  }
  if (out->pages.empty()) return *error = "atlas has no page", false;
  for (AtlasPage& page : out->pages) {
    if (loader && !loader(&page, context)) return *error = "atlas page \"" + page.name + "\" has no image", false;
    if (page.width <= 0 || page.height <= 0) return *error = "atlas page \"" + page.name + "\" has no size", false;
  }
  for (AtlasRegion& r : out->regions) {
    const AtlasPage& page = out->pages[static_cast<size_t>(r.page)];
    // Both still 0 means no original size was given: the region counts as untrimmed.
    if (!r.originalWidth && !r.originalHeight) r.originalWidth = r.width, r.originalHeight = r.height;
    // The size on the page: a turned region of 30 by 10 covers 10 by 30 there.
    const int w = r.rotate ? r.height : r.width, h = r.rotate ? r.width : r.height;
    if (r.x < 0 || r.y < 0 || r.x + w > page.width || r.y + h > page.height)
      return *error = "atlas region \"" + r.name + "\" lies outside its page", false;
    // On a page 128 wide, x 32 and width 64 give u 0.25 and u2 0.75.
    r.u = static_cast<float>(r.x) / static_cast<float>(page.width);
    r.v = static_cast<float>(r.y) / static_cast<float>(page.height);
    r.u2 = static_cast<float>(r.x + w) / static_cast<float>(page.width);
    r.v2 = static_cast<float>(r.y + h) / static_cast<float>(page.height);
  }
  return true;
}

}  // namespace skel
