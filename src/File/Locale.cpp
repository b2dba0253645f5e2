// The current-language record.
#include "File/Locale.h"

namespace Core {

Locale::Locale() : localized_(false), language_("en") {}

Locale& Locale::Instance() {
    static Locale locale;
    return locale;
}

std::string Locale::GetFolder() const {
    return localized_ ? folder_ : std::string();
}

void Locale::SetLocalizedFolder(const std::string& folder) {
    localized_ = !folder.empty();
    folder_ = folder;
}

}  // namespace Core
