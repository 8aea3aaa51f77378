#pragma once
// The global built-in variables of input, score, frame rate, folders, the
// project's name and purchases, registered into the variables' table at
// start-up.
void Run_GlobalVariables_Register();
