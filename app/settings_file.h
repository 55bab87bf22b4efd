#pragma once

#include <filesystem>
#include <string>

namespace ws {

// The places the settings file may be, in the order they are searched.
struct SettingsPlaces {
  std::filesystem::path besideProgram;  // a portable copy's wscheck.ini
  std::filesystem::path userFile;       // the user's wscheck/wscheck.ini
  std::filesystem::path templateFile;   // the installed template the user's file starts from
};

// The places for a program in programFolder and a user whose configuration
// folder is configFolder (empty when the user has none).
SettingsPlaces settingsPlacesFor(const std::filesystem::path& programFolder,
                                 const std::filesystem::path& configFolder);

// The places for this program and user.
SettingsPlaces settingsPlaces();

// The file the program reads: the one beside the program when anything by
// that name is there, else the user's (which may not exist yet).
std::filesystem::path chosenSettingsFile(const SettingsPlaces& places);

// The outcome of making sure a settings file is there before the first query.
struct PreparedSettings {
  std::filesystem::path file;  // the file to read
  bool lCreated = false;       // just made from the template
  std::string cError;          // one line when there is no file to read
};

// Makes the user's file from the template when neither the file beside the
// program nor the user's is there; an existing file is never touched.
PreparedSettings prepareSettingsFile(const SettingsPlaces& places);

}  // namespace ws
