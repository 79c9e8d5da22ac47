#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "codegen/quoting.h"
#include "codegen/settings.h"

namespace pelmora {

// Settings that cannot be read from or written to a settings file as they are. The message names
// the setting or the place in the text, and where the text came from.
class SettingsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A settings file longer than kMostSettingsFileBytes, refused before it is parsed.
class SettingsFileTooLarge : public SettingsFileError {
public:
    using SettingsFileError::SettingsFileError;
};

// The most bytes a settings file may hold: far more than any settings, even with a custom code
// of a few megabytes of inline pictures. A front end that reads a file itself reads no more than
// one byte past it, which is enough for requireSettingsFileSize to refuse the file.
inline constexpr std::size_t kMostSettingsFileBytes = std::size_t{16} << 20;

// Throws SettingsFileTooLarge, in Chinese and English, when a settings file of `size` bytes is
// longer than kMostSettingsFileBytes; `origin` names it.
void requireSettingsFileSize(std::size_t size, std::string_view origin);

// Sets one setting by its name, as a settings file or a command line gives it; `origin` names
// where the assignment came from in messages. Every check of a name or a value lives here.
// Throws SettingsFileError for an unknown name, a value holding a NUL character, or a value that
// is none of the setting's choices; the message quotes an excerpt of the name and the value.
void assignSetting(Settings& settings, std::string_view name, std::string_view value,
                   std::string_view origin);

// The settings of a settings file: a JSON object of setting texts by name, in UTF-8. Settings the
// file leaves out keep their defaults; whole numbers are not checked. All or nothing: throws
// SettingsFileTooLarge for a text longer than kMostSettingsFileBytes, before reading it, and
// SettingsFileError when the text is not JSON (naming the byte and quoting an excerpt of the
// text there), not an object, or holds a value that is not a string or that assignSetting
// refuses.
Settings parseSettingsFile(std::string_view text, std::string_view origin);

// The same file read over the settings given: the settings it names take its texts, the others
// keep theirs. All or nothing: when it throws, `settings` is as it was.
void applySettingsFile(Settings& settings, std::string_view text, std::string_view origin);

// The settings file of these settings: every setting in window order, one per line, ending in a
// line break. Throws SettingsFileError for a setting that is not valid UTF-8 or holds a NUL
// character, or for a file longer than kMostSettingsFileBytes: no settings file could give them
// back.
std::string formatSettingsFile(const Settings& settings);

}  // namespace pelmora
