#include "Utf8Args.h"

#include <QStringDecoder>

namespace host {

namespace {

QString strictUtf8(const char* bytes) {
    if (!bytes) return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes));
    if (decoder.hasError()) return {};
    return text;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool isWellFormed(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i])) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return false;
            ++i;
        } else if (isLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

QStringList Utf8Args::fromArgv(int argc, const char* const* argv) {
    QStringList out;
    for (int i = 1; i < argc; ++i) out << strictUtf8(argv[i]);
    return out;
}

QStringList Utf8Args::fromWide(const std::vector<std::u16string>& arguments) {
    QStringList out;
    for (std::size_t i = 1; i < arguments.size(); ++i) out << QString::fromUtf8(wideToUtf8(arguments[i]));
    return out;
}

QByteArray Utf8Args::wideToUtf8(std::u16string_view text) {
    if (!isWellFormed(text)) return {};
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
}

} // namespace host
