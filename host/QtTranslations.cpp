#include "QtTranslations.h"

#include "LanguageController.h"
#include "Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace host {

QtTranslations::QtTranslations(const settings::LanguageController& language)
    : m_chinese(std::make_unique<QTranslator>()) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!m_chinese->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        engine::logInfo(QStringLiteral("Qt's Chinese texts are missing from ") + folder);
        m_chinese.reset();
    }
    follow(language.language() == settings::Language::zh);
    m_subscription = language.changes().subscribe(
        [this](settings::Language chosen) { follow(chosen == settings::Language::zh); });
}

QtTranslations::~QtTranslations() {
    if (m_installed) QCoreApplication::removeTranslator(m_chinese.get());
}

bool QtTranslations::isChineseLoaded() const { return m_chinese != nullptr; }

void QtTranslations::follow(bool chinese) {
    if (!m_chinese || chinese == m_installed) return;
    if (chinese) QCoreApplication::installTranslator(m_chinese.get());
    else QCoreApplication::removeTranslator(m_chinese.get());
    m_installed = chinese;
}

} // namespace host
