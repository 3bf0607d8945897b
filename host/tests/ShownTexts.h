#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class QObject;
class QWidget;

namespace host {

// The text of one thing on screen, with where it was seen.
struct SeenText {
    QString text;
    QString where;
};

// Latin words the Chinese interface keeps: the product, protocols, formats and other technical
// names, which read the same in Chinese.
const QSet<QString>& technicalWords();

QString plainText(const QString& text);
QString pathOf(const QObject* object);

// Every text a visible widget below (and including) top shows: labels, button texts, tooltips,
// placeholders, list items and headers, tabs, menu entries and window titles.
void collectTexts(QWidget& top, std::vector<SeenText>& out);

bool hasCjk(const QString& text);

// The Latin words of a Chinese text that are no technical name. Lower-case words, words with
// digits and code names with "_" pass as identifiers unless strict; addresses, paths and the
// commands a text gives to be typed pass always.
QStringList foreignWords(const QString& text, bool strict = false);

} // namespace host
