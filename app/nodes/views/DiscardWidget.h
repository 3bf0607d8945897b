#pragma once

class QWidget;

namespace nodes {

// Takes a widget off the screen and out of its parent now, and deletes it once the slot that
// asked has returned.
void discardWidget(QWidget& widget);

} // namespace nodes
