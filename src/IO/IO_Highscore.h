#pragma once
// The highscore table as start-up and shutdown use it; empty until the
// table is built.
void Highscore_Clear();
void Highscore_Load();
void Highscore_Save();
