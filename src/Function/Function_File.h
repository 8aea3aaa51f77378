#pragma once
// The scripts' file library: binary and text files held in memory while
// open, the older single text file, files and folders, searches, names,
// programs, the environment, the command line and zip archives; with them
// the ini, registry and JSON built-ins of the same family.

// Installs the save-area rules wherever files are read or written (buffers,
// services, ini files) and the secure map routines of the data-structure
// built-ins, empties the file tables and registers the family.
void Function_File_Register();
// Closes every binary file still open (written back when writable) and
// frees the tables; ends a file search and the older single text file.
void Function_File_Shutdown();
