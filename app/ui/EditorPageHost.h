#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QStackedWidget;

namespace ui {

// Where editors shown as full pages go: above everything in the window until they close.
class EditorPageHost {
public:
    virtual ~EditorPageHost() = default;
    // Shows the page on top and owns it from now on.
    virtual void showPage(std::unique_ptr<QWidget> page) = 0;
    // Takes the page away; the widget shown before it comes back. The page is deleted later, so
    // a slot of the page may close it.
    virtual void closePage(QWidget& page) = 0;
};

// The host over the window's stack of covering widgets.
class StackedEditorPageHost final : public EditorPageHost {
public:
    explicit StackedEditorPageHost(QStackedWidget& stack) : m_stack(stack) {}
    void showPage(std::unique_ptr<QWidget> page) override;
    void closePage(QWidget& page) override;

private:
    struct Shown {
        QPointer<QWidget> page;
        QPointer<QWidget> before;
    };
    QStackedWidget& m_stack;
    std::vector<Shown> m_shown;
};

} // namespace ui
