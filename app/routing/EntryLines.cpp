/*
 * Splits pasted text into trimmed entries and builds the message that lists those a caller
 * refused. The two functions share no state; the caller decides in between which lines to refuse
 * and why.
 */
#include "EntryLines.h"

#include "AppLocalizations.h"

namespace routing {
namespace {

// These bound the message: ten listed lines, each cut to 80 characters plus an ellipsis.
constexpr qsizetype kListedLines = 10;
constexpr qsizetype kShownCharacters = 80;

bool endsLine(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

QStringList entryLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    // The loop runs one step past the last character so that a final line without a line end is
    // still taken. For "a\r\nb" it yields "a", an empty piece between the two line ends, which is
    // dropped, and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !endsLine(text[i])) continue;
        const QString line = text.mid(start, i - start).trimmed();
        if (!line.isEmpty()) lines.append(line);
        start = i + 1;
    }
    return lines;
}

QString refusedEntriesText(const QList<RefusedEntry>& refused, const settings::AppLocalizations& texts) {
    QStringList lines;
    lines << texts.text(QStringLiteral("有 %1 行未添加，请修改后重试：").arg(refused.size()),
                        QStringLiteral("%1 %2 not added; correct and try again:")
                            .arg(refused.size())
                            .arg(refused.size() == 1 ? QStringLiteral("line was") : QStringLiteral("lines were")));
    for (qsizetype i = 0; i < refused.size() && i < kListedLines; ++i) {
        QString shown = refused[i].text;
        if (shown.size() > kShownCharacters) shown = shown.left(kShownCharacters) + QChar(0x2026);
        // The two-argument arg fills both places in one pass, so a "%2" inside the pasted text
        // stays as typed.
        lines << QStringLiteral("%1 (%2)").arg(shown, refused[i].reason);
    }
    // With 12 refused lines, ten are listed and this adds "… and 2 more".
    if (refused.size() > kListedLines)
        lines << texts.text(QStringLiteral("……以及另外 %1 行").arg(refused.size() - kListedLines),
                            QStringLiteral("… and %1 more").arg(refused.size() - kListedLines));
    return lines.join(u'\n');
}

} // namespace routing
