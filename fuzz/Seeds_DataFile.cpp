// Writes the seeds of fuzz_datafile's corpus: builder-made data files.
//   seeds_datafile DIR [extra files to copy...]
#include <cstdio>
#include <fstream>
#include <string>

#include "Run/DataFile_Fixture.h"

static void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];
  std::vector<uint8_t> bytes;
  std::string error;
  vxbuilder::GameDef full = TestGame();
  if (!vxbuilder::Builder_Write(full, &bytes, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  Save(dir + "/seed_full.win", bytes);
  vxbuilder::GameDef empty;
  if (vxbuilder::Builder_Write(empty, &bytes, &error)) Save(dir + "/seed_empty.win", bytes);
  vxbuilder::GameDef source;
  source.objects.push_back(vxbuilder::ObjectDef{});
  source.objects[0]->name = "o";
  source.objects[0]->events.push_back({0, 0, source.AddCode("Object_o_Create_0", std::string("a = 1;"))});
  vxbuilder::RoomDef room;
  room.name = "r";
  room.instances.push_back({0, 0, 0, 0, -1});
  source.rooms.push_back(room);
  if (vxbuilder::Builder_Write(source, &bytes, &error)) Save(dir + "/seed_source.win", bytes);
  // The same with its bytecode, a with-block and a script call in the file.
  source.scripts.push_back(vxbuilder::ScriptDef{"s", source.AddCode("Script_s", std::string("return argument0 * 2"))});
  source.rooms[0]->code = source.AddCode("Room_r_Create", std::string("with (o) b = s(a) + 1"));
  source.bytecode = true;
  if (vxbuilder::Builder_Write(source, &bytes, &error)) Save(dir + "/seed_bytecode.win", bytes);
  // A room whose start never ends: the target must bound the time it runs.
  source.rooms[0]->code = source.AddCode("Room_r_Create_Endless", std::string("while (true) { a += 1; }"));
  if (vxbuilder::Builder_Write(source, &bytes, &error)) Save(dir + "/seed_endless.win", bytes);
  for (int i = 2; i < argc; i++) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<uint8_t> extra((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!extra.empty()) Save(dir + "/seed_extra" + std::to_string(i) + ".win", extra);
  }
  return 0;
}
