#pragma once

#include <QChar>
#include <QString>

namespace engine {

// The invisible marks that reorder what is drawn after them (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069): in a name from outside, "\u202Etxt.exe" is drawn "exe.txt".
bool isBidiControl(QChar c);

// The text without those marks (the text itself, shared, when it holds none).
QString withoutBidiControls(const QString& text);

} // namespace engine
