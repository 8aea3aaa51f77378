/*
 * Registers the resource built-ins by calling each family's own register function in turn, sprites
 * first and asset lookups last, keeping no state.
 */
#include "Function/Function_Resource.h"

void Function_Resource_Register() {
  Function_Resource_RegisterSprite();
  Function_Resource_RegisterBackground();
  Function_Resource_RegisterFont();
  Function_Resource_RegisterSound();
  Function_Resource_RegisterPath();
  Function_Resource_RegisterScript();
  Function_Resource_RegisterTimeline();
  Function_Resource_RegisterObject();
  Function_Resource_RegisterRoom();
  Function_Resource_RegisterAsset();
}
