#include "ShowEditor.h"

#include "KeyboardFocus.h"

#include "AppLocalizations.h"
#include "Card.h"
#include "DialogFit.h"
#include "DialogFrame.h"
#include "EditorPageHost.h"
#include "FocusOrder.h"
#include "MakeChild.h"
#include "PageTitleBar.h"
#include "WindowWidthModel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>
#include <utility>

namespace ui {

namespace {

constexpr QSize kButtonMinimum{100, 40};

// The editor with its title and actions; `closed` tells how it ended.
class EditorFrame final : public QWidget {
    Q_OBJECT
public:
    EditorFrame(std::unique_ptr<QWidget> editor, const EditorOptions& options, bool asPage,
                const settings::AppLocalizations& texts, QWidget* parent = nullptr)
        : QWidget(parent), m_onSave(options.onSave), m_asPage(asPage) {
        setObjectName(QStringLiteral("editorFrame"));
        setProperty(kOwnTabOrderProperty, true);
        auto column = std::make_unique<QVBoxLayout>();
        auto scroll = std::make_unique<QScrollArea>();
        m_scroll = scroll.get();
        scroll->setObjectName(QStringLiteral("editorScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The form wraps to the width it is given and scrolls only down; the scroll area itself
        // is no Tab stop.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        // The button the form made its default is its main action (a login), which Enter presses.
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (!m_formDefault && button->isDefault()) m_formDefault = button;
        scroll->setWidget(editor.release());
        QPushButton* save = nullptr;
        if (options.showSave) {
            save = makeChild<QPushButton>(this, options.saveLabel.value_or(
                                                    texts.text(QStringLiteral("保存"), QStringLiteral("Save"))));
            save->setObjectName(QStringLiteral("editorSave"));
            connect(save, &QPushButton::clicked, this, &EditorFrame::trySave);
            m_save = save;
        }
        if (asPage) {
            setAutoFillBackground(true);  // covers what lies under it
            column->setContentsMargins(24, 20, 24, 20);
            auto top = std::make_unique<QHBoxLayout>();
            auto* titleBar = makeChild<PageTitleBar>(this, true);
            titleBar->setTitle(options.title);
            titleBar->retranslate(texts);
            connect(titleBar, &PageTitleBar::backRequested, this, [this] { emit closed(false); });
            top->addWidget(titleBar, 1);
            if (options.cancelLabel) {
                auto* cancel = makeChild<QPushButton>(this, *options.cancelLabel);
                cancel->setObjectName(QStringLiteral("editorCancel"));
                cancel->setProperty("flat", true);
                connect(cancel, &QPushButton::clicked, this, [this] { emit closed(false); });
                top->addWidget(cancel);
            }
            if (save) {
                save->setProperty("flat", true);
                top->addWidget(save);
            }
            column->addLayout(top.release());
            column->addWidget(scroll.release(), 1);
        } else {
            column->setContentsMargins(24, 24, 24, 24);
            auto* title = makePlainLabel(this, QStringLiteral("editorTitle"));
            title->setText(options.title);
            column->addWidget(title);
            column->addWidget(scroll.release(), 1);
            auto actions = std::make_unique<QHBoxLayout>();
            actions->setSpacing(10);
            actions->addStretch(1);
            auto* cancel = makeChild<QPushButton>(
                this, options.cancelLabel.value_or(texts.text(QStringLiteral("取消"), QStringLiteral("Cancel"))));
            cancel->setObjectName(QStringLiteral("editorCancel"));
            cancel->setMinimumSize(kButtonMinimum);
            cancel->setProperty("tonal", true);
            // Enter never cancels: the dialog may not make this its default button.
            cancel->setAutoDefault(false);
            connect(cancel, &QPushButton::clicked, this, [this] { emit closed(false); });
            actions->addWidget(cancel);
            if (save) {
                save->setMinimumSize(kButtonMinimum);
                save->setProperty("filled", true);
                actions->addWidget(save);
            }
            column->addLayout(actions.release());
        }
        setLayout(column.release());
    }

    QScrollArea& scroll() const { return *m_scroll; }
    // Now in its dialog: the dialog takes the form's default button for its own, as it would
    // have had the form been made in it, rather than the first button it finds.
    void keepDefaultInDialog() {
        if (!m_formDefault) return;
        m_formDefault->setDefault(false);
        m_formDefault->setDefault(true);
    }

    // Once shown: the focus goes to the first field, after the layout has placed it.
    void focusFirstField() {
        QTimer::singleShot(0, this, [this] {
            const QList<QWidget*> stops = focusStopsInVisualOrder(*this, m_scroll);
            if (QWidget* field = firstField(stops)) {
                field->setProperty(kFirstStopProperty, true);
                bringToFocus(*field, Qt::OtherFocusReason);
            }
        });
    }

signals:
    void closed(bool saved);

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            // Enter that no field took presses the focused button, else the editor's main action;
            // it never reaches the dialog, which would press whatever button it takes for its default.
            event->accept();
            if (QAbstractButton* button = mainButton()) button->click();
            else trySave();
            return;
        }
        if (plain && event->key() == Qt::Key_Escape && m_asPage) {
            // As the dialog form does: Escape leaves.
            event->accept();
            emit closed(false);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // Tab goes through the shown stops in the order they are seen, whatever order the form's
    // widgets were made in, and stays inside the editor.
    bool focusNextPrevChild(bool next) override {
        const QList<QWidget*> stops = focusStopsInVisualOrder(*this, m_scroll);
        if (stops.isEmpty()) return false;
        QWidget* current = focusWidget();
        qsizetype at = -1;
        for (qsizetype i = 0; i < stops.size(); ++i)
            if (stops[i] == current || (current && stops[i]->isAncestorOf(current))) at = i;
        const qsizetype count = stops.size();
        const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
        bringToFocus(*stops[target], next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    // What Enter presses: the focused button, the Save, or the button the form marked as its
    // default (its own main action, such as a login).
    QAbstractButton* mainButton() const {
        const auto usable = [](const QAbstractButton* b) { return b && b->isVisible() && b->isEnabled(); };
        QWidget* focus = focusWidget();
        if (qobject_cast<QPushButton*>(focus) || qobject_cast<QToolButton*>(focus))
            if (auto* focused = static_cast<QAbstractButton*>(focus); usable(focused)) return focused;
        if (usable(m_save)) return m_save;
        if (usable(m_formDefault)) return m_formDefault;
        return nullptr;
    }

    void trySave() {
        if (!m_onSave) return;
        if (m_onSave()) {
            emit closed(true);
            return;
        }
        // A refused save shows its messages; the first failing field comes into view, once the
        // shown messages have their room.
        QTimer::singleShot(0, this, [this] {
            for (QWidget* stop : focusStopsInVisualOrder(*this, m_scroll)) {
                if (isFieldMarkedInvalid(*stop)) {
                    bringToFocus(*stop, Qt::OtherFocusReason);
                    return;
                }
            }
        });
    }

    void bringToFocus(QWidget& field, Qt::FocusReason reason) {
        field.setFocus(reason);
        if (m_scroll->widget() && m_scroll->widget()->isAncestorOf(&field)) {
            // With room below for the field's message.
            m_scroll->ensureWidgetVisible(&field, 0, field.height() + 24);
            m_scroll->ensureWidgetVisible(&field, 0, 24);
        }
    }

    std::function<bool()> m_onSave;
    bool m_asPage;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_save = nullptr;
    QPointer<QPushButton> m_formDefault;
};

// How the editor ended: closed (saved or not), or gone with its window before it closed. A wait
// on the closed signal alone would never end once the frame is deleted, and the task with it.
struct Ending {
    bool isGone = false;
    bool isSaved = false;
};

class FrameEnding {
public:
    explicit FrameEnding(EditorFrame& frame) : m_frame(frame) {}
    ~FrameEnding() {
        QObject::disconnect(m_closed);
        QObject::disconnect(m_destroyed);
    }
    FrameEnding(const FrameEnding&) = delete;
    FrameEnding& operator=(const FrameEnding&) = delete;

    struct Awaiter {
        FrameEnding& ending;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { ending.watch(waiter); }
        Ending await_resume() const noexcept { return ending.m_waiting->ending; }
    };
    // co_await ending.wait()
    Awaiter wait() { return Awaiter{*this}; }

private:
    // A call queued before the first end may still arrive after the waiter has gone on.
    struct Waiting {
        std::coroutine_handle<> waiter;
        Ending ending;
    };

    void watch(std::coroutine_handle<> waiter) {
        m_waiting->waiter = waiter;
        const std::weak_ptr<Waiting> waiting = m_waiting;
        // Queued: the frame's own slot that closed it is still on the stack.
        m_closed = QObject::connect(
            &m_frame, &EditorFrame::closed, &m_frame, [waiting](bool saved) { end(waiting, {false, saved}); },
            Qt::QueuedConnection);
        // At once: what the editor was shown over is being deleted too, so the task is told
        // while the frame is going and must touch nothing of it.
        m_destroyed = QObject::connect(&m_frame, &QObject::destroyed, [waiting] { end(waiting, {true, false}); });
    }
    static void end(const std::weak_ptr<Waiting>& waiting, Ending ending) {
        const std::shared_ptr<Waiting> state = waiting.lock();
        if (!state || !state->waiter) return;
        state->ending = ending;
        std::exchange(state->waiter, {}).resume();
    }

    EditorFrame& m_frame;
    std::shared_ptr<Waiting> m_waiting = std::make_shared<Waiting>();
    QMetaObject::Connection m_closed;
    QMetaObject::Connection m_destroyed;
};

} // namespace

bool closeEditorOf(QWidget& content, bool saved) {
    for (QWidget* widget = content.parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<EditorFrame*>(widget)) {
            emit frame->closed(saved);
            return true;
        }
    }
    return false;
}

QCoro::Task<bool> showEditor(QWidget& window, const WindowWidthModel& width, EditorPageHost& pages,
                             std::unique_ptr<QWidget> editor, EditorOptions options,
                             const settings::AppLocalizations& texts) {
    const bool asPage = options.dialogAboveWidth ? !width.width() || *width.width() <= *options.dialogAboveWidth
                                                 : width.isNarrowLayout();
    auto frame = std::make_unique<EditorFrame>(std::move(editor), options, asPage, texts);
    EditorFrame* shown = frame.get();
    QPointer<QDialog> dialog;
    if (asPage) {
        pages.showPage(std::move(frame));
    } else {
        dialog = makeChild<QDialog>(&window);
        dialog->setObjectName(QStringLiteral("editorDialog"));
        frameDialog(*dialog, window, options.title, texts);
        auto layout = std::make_unique<QVBoxLayout>();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame.release());
        dialog->setLayout(layout.release());
        shown->keepDefaultInDialog();
        // Escape and the window's own close count as a cancel.
        QObject::connect(dialog, &QDialog::rejected, shown, [shown] { emit shown->closed(false); });
        fitDialogToContent(*dialog, window, shown->scroll(), options.maxDialogWidth);
        dialog->open();
    }
    shown->focusFirstField();
    FrameEnding closing(*shown);
    const Ending ending = co_await closing.wait();
    if (ending.isGone) co_return false;
    if (asPage) {
        pages.closePage(*shown);
    } else if (dialog) {
        dialog->hide();
        dialog->deleteLater();  // the frame's slot is still on the stack
    }

    co_return ending.isSaved;
}

} // namespace ui

#include "ShowEditor.moc"
