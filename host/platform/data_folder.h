// Where the per-user data folder lies and whether a folder may be trusted
// with the program's files: the program installs itself, runs and writes its
// pictures only in a folder that is the user's alone, and names no program
// for autostart that another user could replace.
#pragma once

#include <string>

namespace selvary::desktop {

// The folder the data folder's own name is joined to, read afresh on each
// call; creates nothing. Empty when the platform names none.
std::string dataBase();
// Makes the folder and every missing parent, the user's alone; ignores
// failure (the caller finds out when it writes there).
void makeFolders(const std::string& path);

// Why the folder at path may not hold files the program writes and runs: it
// is not a folder, another user owns it, or another user may write to it.
// Empty when it may.
std::string folderDistrust(const std::string& path);
// Why a program at `file` (a full path) may not be named for autostart: a
// folder on its way belongs to another user than the user or the system, may
// be written by another user, or is emptied at boot for anyone to fill
// (sticky). Empty when every one is safe.
std::string pathDistrust(const std::string& file);

}  // namespace selvary::desktop
