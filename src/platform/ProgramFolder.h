#pragma once

#include <QString>

// The folder the INI files, images and data folder are read from: `--home DIR` on the command line,
// else the KALVO_HOME environment variable, else the executable's folder. Always ends with "/".
QString ProgramFolder();
// The executable's file name without folder.
QString ProgramFileName();

// Picks the folder from the command line and environment; called once by the program entry.
void InitProgramFolder(const QStringList& arguments);
// Tests point it at their own temp folder.
void SetProgramFolder(const QString& folder);
