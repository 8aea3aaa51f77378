#pragma once
// Extension packages for builder-made test games.
#include <string>
#include <utility>
#include <vector>

#include "Builder/Builder_Game.h"

// A function of a package: argument and result kinds 1 string, 2 real.
inline vxbuilder::ExtFunctionDef ExtTest_Function(const char* name, const char* external, int32_t id,
                                                  std::vector<int32_t> args = {}, int32_t result = 2) {
  vxbuilder::ExtFunctionDef f;
  f.name = name;
  f.externalName = external;
  f.id = id;
  f.args = std::move(args);
  f.resultKind = result;
  return f;
}

// A package of one library file.
inline vxbuilder::ExtPackageDef ExtTest_Package(const char* name, const char* library,
                                                std::vector<vxbuilder::ExtFunctionDef> functions) {
  vxbuilder::ExtPackageDef p;
  p.name = name;
  vxbuilder::ExtFileDef f;
  f.fileName = library;
  f.functions = std::move(functions);
  p.files.push_back(std::move(f));
  return p;
}
