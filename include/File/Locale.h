// The current-language record: the language code and the folder of localised files.
//
// One global instance (Core::Locale::Instance). It is set at start-up, before worker
// threads read it, and is read-only afterwards.
#pragma once

#include <string>

namespace Core {

class Locale {
public:
    Locale();

    static Locale& Instance();

    // The language code ("en" by default); text tables pick their column by it.
    const std::string& GetLanguage() const { return language_; }
    // The folder of localised files when localisation is on, else an empty string.
    std::string GetFolder() const;
    bool IsLocalized() const { return localized_; }

    void SetLanguage(const std::string& language) { language_ = language; }
    // Turns the lookup of localised files on (a folder) or off (an empty folder).
    void SetLocalizedFolder(const std::string& folder);

private:
    bool localized_;
    std::string folder_;
    std::string language_;
};

}  // namespace Core
