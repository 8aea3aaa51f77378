#pragma once
// Builds vector sprite data word by word for the tests: items, style sets,
// subshapes, frames and masks in the layout the reader takes.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

struct VectorWriter {
  std::vector<uint8_t> bytes;

  void U(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void S(int32_t v) { U(static_cast<uint32_t>(v)); }
  void F(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U(v);
  }
  void Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    for (uint8_t c : {r, g, b, a}) bytes.push_back(c);
  }
  void Raw(const std::vector<uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    while (bytes.size() % 4) bytes.push_back(0);
  }
  void Matrix(float a, float c, float tx, float b, float d, float ty) {
    for (float v : {a, c, tx, b, d, ty}) F(v);
  }
  // Header (version 4 without the version word), no shared block.
  void Header(int version = 4) {
    if (version == 4) {
      U(0);
    } else {
      U(0x80000000u);
      S(version);
    }
  }
  // A subshape: fill style, line style, the fill vertices (twips) and
  // triangles; version decides how many counts follow.
  void Subshape(int version, int fill, int line, const std::vector<float>& vertices,
                const std::vector<uint16_t>& triangles, const std::vector<float>& lineVertices = {},
                const std::vector<uint16_t>& lineTriangles = {}) {
    U(0);
    S(fill);
    S(line);
    S(static_cast<int32_t>(vertices.size() / 2));
    S(0);
    S(static_cast<int32_t>(triangles.size() / 3));
    S(static_cast<int32_t>(lineVertices.size() / 2));
    S(static_cast<int32_t>(lineTriangles.size() / 3));
    if (version >= 5) {
      S(0);
      S(0);
    }
    if (version >= 6) {
      S(0);
      S(0);
    }
    for (float v : vertices) F(v);
    for (uint16_t t : triangles) U(t);
    for (float v : lineVertices) F(v);
    for (uint16_t t : lineTriangles) U(t);
  }
  // A rectangle subshape (two triangles) from (x0, y0) to (x1, y1) twips.
  void Rect(int version, int fill, float x0, float y0, float x1, float y1) {
    Subshape(version, fill, -1, {x0, y0, x1, y0, x1, y1, x0, y1}, {0, 1, 2, 0, 2, 3});
  }
  // An instance of 25 words.
  void Instance(int item, int depth, int clipDepth, float tx = 0, float ty = 0, bool drawn = true) {
    S(drawn ? 1 : 0);
    S(item);
    S(depth);
    S(clipDepth);
    for (int i = 0; i < 4; ++i) S(256);
    for (int i = 0; i < 4; ++i) S(0);
    for (int i = 0; i < 4; ++i) F(0);
    Matrix(1, 0, tx, 0, 1, ty);
    for (int i = 0; i < 3; ++i) U(0);
  }
  // The shape list's head: frame count, bounds (twips), masks.
  void ShapeList(int frames, float minX, float maxX, float minY, float maxY, int masks = 0, int maskWidth = 0,
                 int maskHeight = 0) {
    U(0);
    S(frames);
    for (float v : {minX, maxX, minY, maxY}) F(v);
    S(masks);
    S(maskWidth);
    S(maskHeight);
  }
  void FrameHead(int instances, float minX, float maxX, float minY, float maxY) {
    S(instances);
    for (float v : {minX, maxX, minY, maxY}) F(v);
  }
};

// The smallest whole data: one item, a solid red square of 20 x 20 pixels,
// one frame with one instance, no masks.
inline std::vector<uint8_t> VectorSquare(int version = 4) {
  VectorWriter w;
  w.Header(version);
  w.S(1);  // items
  w.S(1);  // shape
  w.S(7);  // id
  for (int i = 0; i < 4; ++i) w.F(0);
  w.S(1);  // style sets
  w.S(1);  // fills
  w.S(0);  // lines
  w.S(1);  // subshapes
  w.S(1);  // solid
  w.Colour(255, 0, 0);
  w.Rect(version, 0, 0, 0, 400, 400);
  w.ShapeList(1, 0, 400, 0, 400);
  w.FrameHead(1, 0, 400, 0, 400);
  w.Instance(0, 1, 0);
  return w.bytes;
}
