#include "WindowWidthModel.h"

namespace ui {

WindowWidthModel::WindowWidthModel(QObject* parent) : QObject(parent) {}

void WindowWidthModel::setWidth(double width) {
    if (m_width == width) return;
    m_width = width;
    emit widthChanged();
}

} // namespace ui
