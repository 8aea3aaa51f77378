// A game's restart gives the drawing areas' records (the draw state, the
// primitive builders, the GUI, the view being drawn, the resource tables of
// sprites, backgrounds and fonts, the text state) back as fresh ones, and
// keeps their wiring (the hooks the areas above install at start-up).
// Records other files can read are compared whole; a file's own record is
// seen through its area's readers, which show every field a game can change.
#include <gtest/gtest.h>

#include "Background/Background_Main.h"
#include "Font/Font_Main.h"
#include "Font/Font_Sprite.h"
#include "Font/Font_Text.h"
#include "Graphics/Graphics_3D.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_DrawPrimitive.h"
#include "Graphics/Graphics_GUI.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Run/Run_Reset.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Skeleton.h"
#include "Sprite/Sprite_Vector.h"

namespace {

void SpriteChanged(int32_t) {}
bool RoomSpeed(int32_t* speed) {
  *speed = 60;
  return true;
}
bool RoomFound(RoomDrawInfo*) { return false; }
void MarkerPush(const char*, uint32_t) {}
void MarkerPop() {}
bool NoSprite(int) { return false; }

TEST(AreaResets, ARestartGivesTheDrawingAreasRecordsBackWholeAndKeepsTheirWiring) {
  // The draw state's fresh form is the one a reset leaves (the circle
  // tables are made when the process starts, not by the record's fields):
  // take it once, then change every part of it as a game would.
  Run_ResetAreas();
  const DrawState freshDraw = Draw_State;
  ASSERT_EQ(freshDraw.colour, 0xFF000000u);
  ASSERT_EQ(freshDraw.circlePrecision, 24);

  Draw_SetColour(0x123456);
  Draw_SetAlpha(0.5f);
  Draw_SetCirclePrecision(8);
  Graphics_Hooks.setPositionOffsets(3.0f, 4.0f);  // what the device writes at its projection's reset
  int drawn = 0;
  Draw_SetDrawnInstance(reinterpret_cast<CObjInstance*>(&drawn));
  Draw_PrimitiveBegin(4, -1);
  Draw_Vertex(1.0f, 2.0f);
  Draw_Vertex(3.0f, 4.0f);
  D3D_PrimitiveBegin(4, -1);
  D3D_Vertex(1.0f, 2.0f, 3.0f);
  ASSERT_GE(Model3D_Create(), 0);
  GUI_SetMaximise(2.0f, 3.0f, 10.0f, 20.0f);
  GUI_SetDrawing(true);
  GUI_ComputeMatrices();
  View_SetCurrent(2);
  View_SetDrawnRect(10.0f, 20.0f, 300.0f, 200.0f, 45.0f);
  View_InstallGraphicsHooks();
  int left = 0, top = 0, right = 0, bottom = 0;
  Graphics_Hooks.computeVisibleRect(&left, &top, &right, &bottom);
  ASSERT_GT(right - left, 300) << "the drawn rectangle turned";
  Draw_SetVectorAntiAlias(true);
  Draw_SetVectorAntiAliasLevel(0.5f);
  ASSERT_GE(Sprite_AddEmpty(), 0);
  ASSERT_GE(Background_AddEmpty(), 0);
  Text_SetHAlign(2);
  Text_SetVAlign(1);
  Text_SetFont(0);
  ASSERT_NE(Text_GetDefaultFont(), nullptr);
  FontSpriteAccess none;
  none.exists = NoSprite;
  Font_SetSpriteAccess(&none);
  ASSERT_EQ(Font_Sprites().exists, &NoSprite);

  // The wiring the areas above fill at start-up.
  const SpriteHooks spriteHooks = *Sprite_HooksKept;
  const SkeletonHooks skeletonHooks = *Skeleton_HooksKept;
  const ViewHooks viewHooks = View_Hooks;
  const TextMarkerHooks markers = Text_Markers;
  Sprite_SetHook(&SpriteHooks::changed, SpriteChanged);
  Skeleton_SetHook(&SkeletonHooks::roomSpeed, RoomSpeed);
  View_SetHook(&ViewHooks::room, RoomFound);
  Text_SetMarkers({MarkerPush, MarkerPop});

  EXPECT_NE(Draw_State, freshDraw);
  EXPECT_NE(*Graphics_Drawn, DrawnState{});
  EXPECT_NE(Draw_Primitive, PrimitiveBuilder{});
  EXPECT_NE(*Graphics_GUI, GraphicsGUI{});
  EXPECT_NE(*Graphics_View, GraphicsView{});
  EXPECT_NE(*Sprite_VectorDraw, SpriteVectorDraw{});

  Run_ResetAreas();
  EXPECT_EQ(Draw_State, freshDraw);
  EXPECT_EQ(*Graphics_Drawn, DrawnState{});
  EXPECT_EQ(Draw_Primitive, PrimitiveBuilder{});
  EXPECT_EQ(*Graphics_GUI, GraphicsGUI{});
  EXPECT_EQ(*Graphics_View, GraphicsView{});
  EXPECT_EQ(*Sprite_VectorDraw, SpriteVectorDraw{});
  // The files' own records, through their readers.
  EXPECT_EQ(D3D_PrimitiveVertexCount(), 0);
  EXPECT_EQ(Model3D_Get(0), nullptr);
  Graphics_Hooks.computeVisibleRect(&left, &top, &right, &bottom);
  EXPECT_EQ(left, 0) << "no drawn rectangle";
  EXPECT_EQ(right, 0);
  EXPECT_EQ(bottom, 0);
  EXPECT_EQ(Sprite_Count(), 0);
  EXPECT_EQ(Background_Count(), 0);
  EXPECT_EQ(Font_Count(), 0);
  EXPECT_EQ(Text_GetHAlign(), 0);
  EXPECT_EQ(Text_GetVAlign(), 0);
  EXPECT_EQ(Text_GetFont(), -1);
  EXPECT_NE(Font_Sprites().exists, &NoSprite) << "the sprite area's own routines again";

  // The wiring is kept.
  EXPECT_EQ(Sprite_HooksKept->changed, &SpriteChanged);
  EXPECT_EQ(Skeleton_HooksKept->roomSpeed, &RoomSpeed);
  EXPECT_EQ(View_Hooks.room, &RoomFound);
  EXPECT_EQ(Text_Markers, (TextMarkerHooks{MarkerPush, MarkerPop}));

  // Back as the other tests found them.
  Sprite_SetHook(&SpriteHooks::changed, spriteHooks.changed);
  Skeleton_SetHook(&SkeletonHooks::roomSpeed, skeletonHooks.roomSpeed);
  View_SetHook(&ViewHooks::room, viewHooks.room);
  Text_SetMarkers(markers);
}

}  // namespace
