#pragma once

#include "Subscription.h"

#include <memory>

class QTranslator;

namespace settings {
class LanguageController;
}

namespace host {

// Qt's own texts (the file dialog, the standard buttons and menus) in the interface's language:
// Qt's Chinese catalogue is installed while the interface is Chinese and taken away otherwise.
class QtTranslations {
public:
    explicit QtTranslations(const settings::LanguageController& language);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // False when the catalogue is missing from the system: Qt's texts stay in English then.
    bool isChineseLoaded() const;

private:
    void follow(bool chinese);

    std::unique_ptr<QTranslator> m_chinese;
    bool m_installed = false;
    engine::Subscription m_subscription;
};

} // namespace host
