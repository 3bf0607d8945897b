#pragma once

class QPixmap;
class QString;

namespace engine::testing {

// Writes a documentation picture; on failure says which file on stderr, so a screenshot run
// names what it could not write.
bool savePicture(const QPixmap& picture, const QString& file);

} // namespace engine::testing
