/*
 * Decides which settings file to use and, when there is none, makes the user's copy from a
 * template. The folders become a SettingsPlaces, chosenSettingsFile picks one path from it, and
 * prepareSettingsFile creates that path if nothing is there. settingsPath makes the same choice
 * without creating anything.
 */
#include "app/settings_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "app/settings.h"
#include "platform/private_file.h"
#include "platform/program_file.h"

namespace ws {

namespace {

namespace fs = std::filesystem;

// Anything by that name counts as there, a dangling link included: reading
// it then says what is wrong instead of another file being read silently.
bool isThere(const fs::path& path) {
  // The error_code overload keeps a failed query from throwing; a path whose status cannot be read
  // counts as absent.
  std::error_code ignored;
  return !path.empty() && fs::exists(fs::symlink_status(path, ignored));
}

}  // namespace

SettingsPlaces settingsPlacesFor(const fs::path& programFolder, const fs::path& configFolder) {
  // An empty configFolder must stay an empty path: joined with "wscheck" it would become relative
  // to the working directory.
  return {programFolder / "wscheck.ini",
          configFolder.empty() ? fs::path() : configFolder / "wscheck" / "wscheck.ini",
          (programFolder / WSCHECK_TEMPLATE_FROM_BIN).lexically_normal()};
}

SettingsPlaces settingsPlaces() {
  return settingsPlacesFor(fs::path(programFilePath()).parent_path(), userConfigFolder());
}

fs::path settingsPath() {
  return chosenSettingsFile(settingsPlaces());
}

fs::path chosenSettingsFile(const SettingsPlaces& places) {
  // Without a user folder the path beside the program is returned even if nothing is there, so an
  // error can still name a file.
  if (isThere(places.besideProgram) || places.userFile.empty()) return places.besideProgram;
  return places.userFile;
}

PreparedSettings prepareSettingsFile(const SettingsPlaces& places) {
  const fs::path file = chosenSettingsFile(places);
  if (isThere(file)) return {file, false, {}};
  const std::string cNeither = "no settings file: neither " + places.besideProgram.string() +
                               " nor " +
                               (places.userFile.empty() ? std::string("a user configuration file")
                                                        : places.userFile.string()) +
                               " exists";
  std::ifstream templateFile(places.templateFile, std::ios::binary);
  if (places.userFile.empty() || !templateFile) return {file, false, cNeither};
  // From here on file is the user's path, since nothing lies beside the program and userFile is
  // not empty.
  const std::string cBytes{std::istreambuf_iterator<char>(templateFile),
                           std::istreambuf_iterator<char>()};
  if (templateFile.bad())
    return {file, false, "cannot read settings template " + places.templateFile.string()};
  std::string cWhy;
  switch (createPrivateFile(file, cBytes, cWhy)) {
    case PrivateFileResult::Created:
      return {file, true, {}};
    // The file appeared between the isThere test and the creation; it is used as found and
    // lCreated stays false.
    case PrivateFileResult::AlreadyThere:
      return {file, false, {}};
    case PrivateFileResult::Failed:
      break;
  }
  return {file, false, "cannot make settings file " + file.string() + ": " + cWhy};
}

}  // namespace ws
