#pragma once
// The resource built-ins: sprites, backgrounds, fonts and sounds (89
// names), paths, scripts, timelines, objects, rooms and the asset lookups
// (95 names). Each checks that the resource exists, converts its arguments
// and calls the resource's own table and record operations.
void Function_Resource_Register();

// The families, in registration order.
void Function_Resource_RegisterSprite();
void Function_Resource_RegisterBackground();
void Function_Resource_RegisterFont();
void Function_Resource_RegisterSound();
void Function_Resource_RegisterPath();
void Function_Resource_RegisterScript();
void Function_Resource_RegisterTimeline();
void Function_Resource_RegisterObject();
void Function_Resource_RegisterRoom();
void Function_Resource_RegisterAsset();
