#pragma once
// Unpacking zip archives into the save area.

// Writes every entry of non-zero size of the archive (a full path) to
// folder + "/" + the entry's name through the save-area writer. Entries whose
// names are absolute or hold a ".." step are skipped, so an archive cannot
// write outside the folder. "Unable to open %s for decompression" and 0 when
// the archive cannot be opened; otherwise the archive's number of entries.
int Command_Unzip(const char* archive, const char* folder);
