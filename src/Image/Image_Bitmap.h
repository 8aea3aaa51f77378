#pragma once
// 32-bit images in memory. Pixels are 32-bit words with alpha in the top byte,
// then red, green and blue (bytes blue, green, red, alpha in memory): the
// order textures are uploaded and read back in.
#include <cstdint>

// A plain 32-bit image whose rows the caller writes; rows run top-down.
struct TBitmap {
  int width = 0;
  int height = 0;
  uint32_t* pixels = nullptr;  // managed block, width x height words

  uint32_t* ScanLine(int row) { return pixels + static_cast<int64_t>(row) * width; }
};
// A new zero-filled image (sizes below 1 become 1).
TBitmap* TBitmap_Create(int width, int height);
void TBitmap_Free(TBitmap* bitmap);

struct BitmapRect {
  int left, top, right, bottom;  // inclusive
};

class CBitmap32 {
 public:
  ~CBitmap32();
  CBitmap32(const CBitmap32&) = delete;
  CBitmap32& operator=(const CBitmap32&) = delete;

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  uint32_t* GetData() const { return m_pixels; }
  int GetByteSize() const { return m_width * m_height * 4; }
  uint32_t* ScanLine(int row) const { return m_pixels + static_cast<int64_t>(row) * m_width; }

  // Null for a null bitmap.
  static CBitmap32* CreateCopy(const CBitmap32* other);
  // Every pixel the script colour with alpha 255; at least 1 x 1.
  static CBitmap32* CreateBlank(int width, int height, uint32_t colour);
  // From an image. keepAlpha keeps the image's own alpha and ignores the other
  // two settings; otherwise the image is made opaque, then with transparent
  // every pixel of the bottom-left pixel's colour gets alpha 0, and with
  // smooth opaque pixels that touch a transparent one get half alpha.
  static CBitmap32* CreateFromImage(const TBitmap* image, bool transparent, bool smooth, bool keepAlpha);
  static CBitmap32* CreateFromTBitmap(const TBitmap* image, bool transparent, bool smooth);
  // A rectangle of another bitmap, clipped to it; null when nothing is left.
  static CBitmap32* CreateFromRect(const CBitmap32* other, int x, int y, int width, int height);
  // Opaque, filled with Colour_Merge(colour1, colour2, t) by kind 0-5.
  static CBitmap32* CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind);

  // Nearest neighbour; sizes below 1 are refused (false).
  bool Resize(int width, int height);
  // Per pixel alpha = min(own alpha, average of the other's red, green, blue).
  // False when the sizes differ.
  bool SetAlphaFrom(const CBitmap32* other);
  // A new rectangle around the pixels with alpha above 0; null when none has.
  BitmapRect* GetBoundingBox() const;
  TBitmap* ToTBitmap() const;

 private:
  friend struct CBitmap32Factory;
  CBitmap32(int width, int height);
  int m_width = 0;
  int m_height = 0;
  uint32_t* m_pixels = nullptr;
};

void CBitmap32_Free(CBitmap32* bitmap);
