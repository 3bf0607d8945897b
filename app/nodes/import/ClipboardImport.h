#pragma once

#include "NodeImport.h"

namespace platform {
class Clipboard;
}

namespace nodes {

// "Clipboard" of the add menu: the clipboard's text, else the QR code of its picture, imported
// as importNodesFromText does. Every failure is shown; none leaves this task.
QCoro::Task<> addNodesFromClipboardOrQr(const platform::Clipboard& clipboard, ImportServices services);

} // namespace nodes
