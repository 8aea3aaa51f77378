#pragma once
// Starting programs and opening files. Programs are started with
// posix_spawn and an argument vector, never through a shell, so no text can
// become a command of its own.
#include <string>
#include <vector>

// Splits a parameter text into arguments the way command lines are split on
// the original platform: white space separates, double quotes group (a
// doubled quote inside a group is a quote), 2n backslashes before a quote
// give n backslashes, 2n + 1 give n and a literal quote, other backslashes
// are literal.
std::vector<std::string> Process_SplitArguments(const char* text);

// Starts program with the parameters in folder (null or empty: the current
// one), with no descriptor but the standard three passed on. The program is
// the whole program text when a file of that name exists (so a path with
// spaces needs no quotes); otherwise the first argument of the joined
// "program parameters" text. With wait it returns once the program has
// ended, pumping the window messages every 50 ms, and *exitStatus receives
// its exit code (128 + n when ended by signal n). False when it could not
// be started.
bool File_CreateProcess(const char* program, const char* parameters, const char* folder, bool wait,
                        int* exitStatus = nullptr);
// Opens a file or address with the desktop (xdg-open); an executable file is
// started with the parameters instead. True when started.
bool File_ShellExecute(const char* file, const char* parameters, const char* folder);

// The window message pump that a waiting File_CreateProcess runs.
using ProcessMessagePump = void (*)();
void File_SetMessagePump(ProcessMessagePump pump);
