#include "EditorPageHost.h"

#include <QStackedWidget>

#include <algorithm>

namespace ui {

void StackedEditorPageHost::showPage(std::unique_ptr<QWidget> page) {
    QWidget* shown = page.release();  // owned by the stack from here on
    m_shown.push_back({shown, m_stack.currentWidget()});
    m_stack.addWidget(shown);
    m_stack.setCurrentWidget(shown);
}

void StackedEditorPageHost::closePage(QWidget& page) {
    const auto it = std::find_if(m_shown.begin(), m_shown.end(), [&](const Shown& s) { return s.page == &page; });
    if (it == m_shown.end()) return;
    const QPointer<QWidget> before = it->before;
    // A page closed under a newer one hands its predecessor on, so the newer one goes back there.
    const auto next = std::next(it);
    if (next != m_shown.end()) next->before = before;
    else if (before) m_stack.setCurrentWidget(before);
    m_shown.erase(it);
    m_stack.removeWidget(&page);
    page.hide();
    page.deleteLater();
}

} // namespace ui
