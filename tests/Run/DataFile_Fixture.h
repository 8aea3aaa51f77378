/*
 * Builds a complete game definition in memory and, when asked, the bytes of its data file.
 * TestGame makes a fresh definition on each call, so a test can change its own copy before writing
 * it, as the header tests do with the format number and option flags. BuildTestGame writes it
 * unchanged. The parts refer to one another by index, so the order in which they are added
 * matters.
 */
#pragma once
// A small game that uses every chunk, for the loader tests.
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"

inline vxbuilder::Image TestImage(int w, int h, uint32_t rgba) { return vxbuilder::Image::Blank(w, h, rgba); }

inline vxbuilder::GameDef TestGame() {
  using namespace vxbuilder;
  GameDef g;
  g.header.name = "TestGame";
  g.header.displayName = "Test Game";
  g.header.projectName = "testproject";
  g.header.optionFlags = datafile::OPTION_XINPUT | datafile::OPTION_ROAMING_SAVES;
  g.header.steamAppId = 4321;
  g.options.options = {{"VersionMajor", "3"}, {"VersionMinor", "7"}};
  g.options.constants = {{"GRID", "16"}, {"TITLE", "\"hello\""}};
  // Code entries come first because the script, timeline, object and room below store the indices
  // that AddCode returns.
  int32_t create = g.AddCode("Object_objPlayer_Create_0");
  int32_t step = g.AddCode("Object_objPlayer_Step_0");
  int32_t roomCode = g.AddCode("Room_rmStart_Create");
  int32_t script = g.AddCode("Script_scrAdd", std::string("return argument0 + argument1;"));
  int32_t instCode = g.AddCode("RoomCC_rmStart_0_Create");
  SpriteDef spr;
  spr.name = "sprPlayer";
  spr.frames = {TestImage(17, 4, 0xFF0000FF), TestImage(17, 4, 0x00000000)};
  spr.precise = true;
  spr.originX = 8;
  g.sprites.push_back(spr);
  // An empty slot: sprite index 1 exists but has no definition, so loaders meet a gap in the
  // table.
  g.sprites.push_back(std::nullopt);
  BackgroundDef bg;
  bg.name = "bgSky";
  bg.image = TestImage(64, 32, 0xFFFF0000);
  g.backgrounds.push_back(bg);
  FontDef font;
  font.name = "fntMain";
  font.face = "Sans";
  font.image = TestImage(16, 8, 0xFFFFFFFF);
  // Character 66 is listed before 65, so the glyphs do not arrive in character order.
  font.glyphs = {{66, 8, 0, 8, 8, 9, 0}, {65, 0, 0, 8, 8, 9, 1}};
  g.fonts.push_back(font);
  PathDef path;
  path.name = "pthLoop";
  path.closed = 1;
  path.points = {{0, 0, 100}, {10, 20, 50}};
  g.paths.push_back(path);
  g.scripts.push_back(ScriptDef{"scrAdd", script});
  ShaderDef sh;
  sh.name = "shPassThrough";
  sh.vertex = "void main(){}";
  sh.fragment = "void main(){}";
  sh.attributes = {"in_Position", "in_Colour"};
  g.shaders.push_back(sh);
  TimeLineDef tl;
  tl.name = "tlIntro";
  tl.moments = {{0, step}, {30, create}};
  g.timelines.push_back(tl);
  ObjectDef obj;
  obj.name = "objPlayer";
  obj.sprite = 0;
  obj.flags = datafile::OBJECT_FLAG_VISIBLE | datafile::OBJECT_FLAG_SOLID;
  obj.depth = -10;
  obj.points = {{0, 0}, {8, 8}};
  // The step event, type 3, is listed before the create event, type 0, so the events are not
  // sorted by type either.
  obj.events = {{3, 0, step}, {0, 0, create}};
  g.objects.push_back(obj);
  RoomDef room;
  room.name = "rmStart";
  room.caption = "Start";
  room.speed = 60;
  room.code = roomCode;
  // The first instance has its own id and creation code; the second has id 0 and -1 for no code.
  room.instances = {{32, 48, 0, 100005, instCode}, {64, 48, 0, 0, -1}};
  room.tiles = {{0, 0, 0, 0, 0, 16, 16, 1000, 0, 1, 1, 0xFFFFFF, 1}};
  room.physics = true;
  room.gravityX = 1.75f;
  room.gravityY = -9.5f;
  room.metresPerPixel = 0.05f;
  g.rooms.push_back(room);
  g.dataFiles.push_back(DataFileDef{"notes.txt", {'h', 'i'}});
  g.globalSlots = {"score", "lives"};
  g.instanceSlots = {"hp"};
  g.audio.push_back({'R', 'I', 'F', 'F'});
  SoundDef snd;
  snd.name = "sndJump";
  snd.file = "jump.wav";
  snd.volume = 0.16f;
  // Index into g.audio, whose single entry was added just above.
  snd.audio = 0;
  g.sounds.push_back(snd);
  g.audioGroups.push_back("audiogroup_default");
  ExtPackageDef pkg;
  pkg.folder = "Files";
  pkg.name = "FileSystem";
  pkg.files.push_back(ExtFileDef{"fs.so", "fs_final", "fs_init", 1, {{"fs_exists", "file_exists", 1, 12, 2, {1}}}});
  g.extensions.push_back(pkg);
  return g;
}

// On failure the result is an empty vector and the error text is dropped, so callers should check
// for emptiness before loading.
inline std::vector<uint8_t> BuildTestGame() {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!vxbuilder::Builder_Write(TestGame(), &bytes, &error)) bytes.clear();
  return bytes;
}
