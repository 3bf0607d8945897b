#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace engine {

// The project's one exception type: a text for people and, where the source has one, a code
// (an SQLite extended result code, a gRPC status code, a channel error code).
class AppError : public std::exception {
public:
    explicit AppError(QString text);
    AppError(QString text, int code);
    AppError(QString text, QString codeName);

    const QString& text() const { return m_text; }
    std::optional<int> code() const { return m_code; }
    // Symbolic codes such as "channel-error"; empty when the error has none.
    const QString& codeName() const { return m_codeName; }

    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_text;
    std::optional<int> m_code;
    QString m_codeName;
    std::string m_utf8;
};

// The text of any exception, for logs and messages.
QString errorText(const std::exception& error);

} // namespace engine
