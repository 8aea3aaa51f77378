#pragma once
// Background layers kept off the target rows they cannot change. A layer is
// often an image that is fully transparent above its scenery (a range of
// hills over the sky) yet is drawn over the whole view, and with the usual
// blends a fully transparent pixel leaves the target as it is: a software
// rasteriser still shades and blends every one of those pixels. When the
// state makes such pixels change nothing, the layer is drawn once for each
// band of target rows that its shown rows can reach (the scissor), which
// gives the very same pixels.
#include "Platform/Platform_AreaState.h"
#include <cstdint>
#include <functional>

class CBackground;

struct LayerRowsBand {
  int top, bottom;  // target rows [top, bottom)
};

struct LayerRowsInput {
  int imageHeight;            // texels
  int shownFirst, shownLast;  // the image's rows with a pixel not fully transparent (first > last: none)
  float top;                  // room y of the image's top (of any one tile when tiled)
  float yscale;               // > 0
  bool vtiled;
  float rowScale, rowOffset;  // target row = room y x rowScale + rowOffset, rowScale > 0
  int viewTop, viewBottom;    // the viewport's target rows
};

// The target rows the layer may change, as at most max bands top to bottom:
// the image's shown rows with two texels about them (filtering reads
// neighbours, and wraps at the image's edges) and two rows about that (the
// rasteriser's rounding), in the viewport. -1 when leaving rows out would
// not pay (under an eighth of the viewport) or needs more bands; 0 when the
// layer changes no row at all.
int LayerRows_Bands(const LayerRowsInput& in, LayerRowsBand* out, int max);

// Whether the state in force leaves a target pixel as it is under a fully
// transparent source pixel (the default program; a blend whose source
// factor is zero there and whose destination factor is one; no depth write
// or stencil) and maps room y alone to target rows (no turn, no
// perspective); then the mapping and the viewport's rows.
bool LayerRows_StateAllows(float* rowScale, float* rowOffset, int* viewTop, int* viewBottom);

// Whether blending can be left off for a draw whose every source pixel is
// opaque: the default program, and a blend that then gives the source
// itself, alpha included (source factor one, destination factor zero).
bool LayerRows_OpaqueNeedsNoBlend();

// Draws the layer whose image's top is at room y top, drawn at alpha:
// draw() once, or once for each band with the draws kept to its rows (not at
// all when no row can change). An opaque image drawn opaque is drawn with
// blending off where that gives the same pixels: a software rasteriser then
// neither reads nor mixes the target, and drops what was drawn before under
// it.
void LayerRows_Draw(const CBackground* bg, float top, float yscale, bool vtiled, float alpha,
                    const std::function<void()>& draw);

struct RoomLayerRows {
  // Off: layers are always drawn whole (tests compare the two).
  bool enabled = true;
  // Layer draws split into bands, and drawn without blending, for tests.
  int64_t bandedDraws = 0, unblendedDraws = 0;
  bool operator==(const RoomLayerRows&) const = default;
};
extern AreaState<RoomLayerRows, "Room"> Room_LayerRows;
inline constexpr const bool& LayerRows_Enabled = Room_LayerRows->enabled;
inline void LayerRows_SetEnabled(bool on) { Room_LayerRows.Mut<"Room">().enabled = on; }
inline constexpr const int64_t& LayerRows_BandedDraws = Room_LayerRows->bandedDraws;
inline constexpr const int64_t& LayerRows_UnblendedDraws = Room_LayerRows->unblendedDraws;
