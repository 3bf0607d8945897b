#include "AppError.h"

namespace engine {

AppError::AppError(QString text) : m_text(std::move(text)), m_utf8(m_text.toStdString()) {}

AppError::AppError(QString text, int code)
    : m_text(std::move(text)), m_code(code), m_utf8(m_text.toStdString()) {}

AppError::AppError(QString text, QString codeName)
    : m_text(std::move(text)), m_codeName(std::move(codeName)), m_utf8(m_text.toStdString()) {}

QString errorText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->text();
    return QString::fromUtf8(error.what());
}

} // namespace engine
