#pragma once
// The display and window built-ins: display modes, the game window's place,
// size, caption, cursor and colour, the mouse in screen, window and room
// coordinates, screen pixels and saving the screen as a PNG file.
void Function_Display_Register();
// screen_save, screen_save_part, draw_getpixel and draw_getpixel_ext.
void Function_Display_RegisterScreen();
