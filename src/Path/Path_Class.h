#pragma once
// A path: control points {x, y, speed} and the line through them that
// instances follow.
//
// Kind 0 joins the points with straight segments; kind 1 rounds every inner
// corner with a quadratic curve from the middle of the segment before to
// the middle of the segment after, the point itself pulling the curve, cut
// into 2^precision pieces. An open path runs from its first point to its
// last (a smooth one starts its first curve at the first point and ends its
// last curve at the last point); a closed path comes back to where it began
// (a smooth closed path begins and ends between its first and second point).
// Every change recomputes the line and its length. Speeds are percentages
// of the follower's path speed, interpolated along the line like x and y.
#include <cstddef>
#include <cstdint>
#include <vector>

struct PathPoint {
  float x, y, speed;
};

class CPath {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CPath() = default;
  ~CPath();
  CPath(const CPath&) = delete;
  CPath& operator=(const CPath&) = delete;

  // Reads one PATH entry at that offset of the loaded data file (its name
  // goes to the path table).
  void LoadFromChunk(uint32_t entry);
  // Everything from another path (names are the table's).
  void CopyFrom(const CPath& other);

  double GetLength() const { return m_length; }
  int32_t GetCount() const { return m_count; }
  // Control point n; {0, 0, 0} outside 0..count - 1.
  PathPoint GetPoint(int32_t n) const;
  // The point at a fraction (0 start, 1 end; clamped) of the length; {0, 0,
  // 0} for a path without points.
  PathPoint GetPosition(double fraction) const;
  float GetX(double fraction) const { return GetPosition(fraction).x; }
  float GetY(double fraction) const { return GetPosition(fraction).y; }
  float GetSpeed(double fraction) const { return GetPosition(fraction).speed; }

  // Values above 1 become 0 (straight).
  void SetKind(int32_t kind);
  void SetClosed(bool closed);
  // Clamped to 0..8.
  void SetPrecision(int32_t precision);
  // The other path's control points added at the end.
  void Append(const CPath& other);
  void AddPoint(float x, float y, float speed);
  // Before point n; n is clamped to 0..count.
  void InsertPoint(int32_t n, float x, float y, float speed);
  // Nothing for n outside the points.
  void ChangePoint(int32_t n, float x, float y, float speed);
  void DeletePoint(int32_t n);
  void Clear();
  void Reverse();
  // The transforms work about the centre of the control points' box: x
  // mirrored, y flipped, turned counter-clockwise by degrees (y pointing
  // down), scaled; Shift moves every point.
  void Mirror();
  void Flip();
  void Rotate(float degrees);
  void Rescale(float xscale, float yscale);
  void Shift(float dx, float dy);

  // The line strip Draw hands on: round(length / 4) + 1 points evenly along
  // the path (none when that is 0); unless absolute they are moved so that
  // the path starts at (x, y). x, y pairs.
  std::vector<float> DrawPoints(float x, float y, bool absolute) const;
  // Draws DrawPoints as a line strip with the drawer the drawing area
  // installs (Path_SetLineStripDrawer); nothing without one.
  void Draw(float x, float y, bool absolute) const;

  int32_t m_kind = 0;  // 0 straight, 1 smooth
  bool m_closed = true;
  int32_t m_precision = 4;

 private:
  void Compute();
  void Center(float* cx, float* cy) const;
  void Reserve(int32_t count);

  int32_t m_count = 0;
  int32_t m_capacity = 0;
  PathPoint* m_points = nullptr;  // managed
  std::vector<PathPoint> m_line;  // the computed line
  std::vector<double> m_along;    // distance from the start to each line point
  double m_length = 0;
};

// The drawing area's line strip: count points as x, y pairs in room
// coordinates, in the current colour.
using PathLineStripDrawer = void (*)(const float* xy, int32_t count);
void Path_SetLineStripDrawer(PathLineStripDrawer drawer);
