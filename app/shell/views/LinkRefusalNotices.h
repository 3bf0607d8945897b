#pragma once

#include "DeepLinkHandler.h"

namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings

namespace shell {

// Tells a refused link in the window's snack bar, in the language of the moment.
class LinkRefusalNotices final : public DeepLinkNotices {
public:
    LinkRefusalNotices(settings::SnackBarQueue& snackBars, const settings::LanguageController& language)
        : m_snackBars(snackBars), m_language(language) {}

    void linkRefused(LinkRefusal why) override;

private:
    settings::SnackBarQueue& m_snackBars;
    const settings::LanguageController& m_language;
};

} // namespace shell
