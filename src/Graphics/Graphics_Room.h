#pragma once
// The per-frame draw of the running room and the scrolling of its views and
// backgrounds, as the step calls them. The room draw (views, backgrounds,
// tiles, the draw events) is filled in by the drawing work; until then the
// frame shows the room's colour.

// The draw flag: when set, each step runs the draw pass and the frame is
// presented (draw_enable_drawevent writes it).
extern bool DrawFlag;

// The draw pass of a step: between the frame's start and end.
void Draw_Room();
// The scroll pass: views follow their objects, backgrounds move by their
// speeds.
void Room_Scroll();
