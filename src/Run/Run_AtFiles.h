#pragma once
// At start-up every plain file of the current folder whose name holds at
// signs is moved to the path the at signs spell (each "@" a folder
// separator; missing folders are made). Only paths that stay inside the
// folder are taken: a name that starts with "@" (an absolute path), an
// empty, "." or ".." part, or a folder on the way that is a link is refused,
// and an existing file is never replaced. Returns the number of files moved.
int Run_MoveAtFiles(const char* folder);
