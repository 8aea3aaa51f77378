#pragma once
// The system services and the highscore table as the frame loop and
// start-up use them; empty until those areas are built.
void Services_Step();                 // once a step, after the input snapshot
void Services_RunScriptCallbacks();   // in the asynchronous pass
void Services_PushNotifications();    // in the asynchronous pass (no pushes here)
void Services_Shutdown();

void Highscore_Clear();
void Highscore_Load();
void Highscore_Save();
