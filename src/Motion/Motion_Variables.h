#pragma once
// The built-in variables of motion, bounding boxes, paths and timelines of
// instances, registered into the variables' table at start-up.
void Motion_Variables_Register();
