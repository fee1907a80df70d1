#pragma once

#include <QString>

// The folder the INI files, images and data folder are read from: `--home DIR` on the command line,
// else the KALVO_HOME environment variable, else the folder found from the executable's (see
// LocateProgramFolder). Always ends with "/".
QString ProgramFolder();
// The executable's file name without folder.
QString ProgramFileName();

// Picks the folder from the command line and environment; called once by the program entry.
void InitProgramFolder(const QStringList& arguments);
// Without --home or KALVO_HOME: the folder for a program in executableDir. That folder itself when it
// holds the terminal configuration (a program folder of its own), else the installed data folder
// (share/kalvo/terminal beside the program's bin folder) when there is one, else executableDir again.
void LocateProgramFolder(const QString& executableDir);
// Whether the program folder is the installed, shared one: what the program writes goes elsewhere.
bool ProgramFolderIsInstalled();
// Tests point it at their own temp folder.
void SetProgramFolder(const QString& folder);
