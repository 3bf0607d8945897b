/*
 * Builds the debug-log page and turns its switch and two buttons into detached DebugLogActions
 * coroutines. An operation can outlast the page, so the upload reports back through a guarded
 * pointer and the export takes what it needs as arguments, not the page. Upload progress comes
 * back through setUploading, which swaps the button's label for the busy indicator. A language
 * change passes through retranslateContent, which respects an upload still under way.
 */
#include "DebugLogSection.h"

#include "BusyIndicator.h"
#include "Card.h"
#include "DebugLogActions.h"
#include "Detach.h"
#include "FailureText.h"
#include "LanguageController.h"
#include "Log.h"
#include "MakeChild.h"
#include "SettingItem.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace shell {

namespace {
// The page may go while the upload runs; the flag is cleared however the upload ends.
QCoro::Task<> runUpload(DebugLogActions& actions, std::function<void(bool)> showUploading) {
    // The destructor runs on a normal return and on an exception alike, so the button can't stay
    // stuck in its busy state. It refers to the coroutine's own parameter, which outlives this
    // local. If the operation has already reported false, the second call just sets the same state
    // again.
    struct ClearWhenDone {
        std::function<void(bool)>& show;
        ~ClearWhenDone() { show(false); }
    } clear{showUploading};
    QCoro::Task<> upload = actions.uploadDebugLogs(showUploading);
    co_await std::move(upload);
}

// A failed copy says so in the language, with the system's reason below.
QCoro::Task<> runExport(DebugLogActions& actions, settings::SnackBarQueue* snackBars, settings::Language language) {
    // Carries the reason out of the handler, so that the logging and the message below run after
    // the exception is done with.
    QString failure;
    try {
        QCoro::Task<> exported = actions.exportDebugLogs();
        co_await std::move(exported);
        // Success ends here; everything after the try block is the failure path.
        co_return;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("exportDebugLogs error: ") + failure);
    const settings::AppLocalizations texts(language);
    // Without a message queue the failure is only logged.
    if (snackBars)
        snackBars->showSnackBar(settings::failureMessage(
            texts, texts.text(QStringLiteral("无法保存开发者日志"), QStringLiteral("Cannot save the debug logs")), failure));
}
} // namespace

DebugLogSection::DebugLogSection(bool showAppBar, const SettingsPageServices& services,
                                 const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent), m_services(services) {
    setObjectName(QStringLiteral("debugLog"));
    // switchTo, upload and the export handler dereference debugLogs without a check. Disabling the
    // three controls here is what keeps them from being reached by a click when it is null, so a
    // new control that uses it needs the same treatment.
    const bool available = services.debugLogs != nullptr;
    auto row = std::make_unique<QHBoxLayout>();
    m_switchTitle = ui::makePlainLabel(this, QStringLiteral("debugLogTitle"));
    row->addWidget(m_switchTitle, 1);
    m_switch = ui::makeChild<ui::ToggleSwitch>(this);
    m_switch->setObjectName(QStringLiteral("debugLogSwitch"));
    // Set before the signal is connected, so showing the stored value can't start switchTo and
    // with it a core restart.
    m_switch->setOn(services.settings.enableDebugLog());
    m_switch->setEnabled(available);
    connect(m_switch, &ui::ToggleSwitch::toggledByUser, this, &DebugLogSection::switchTo);
    row->addWidget(m_switch);
    // The unique_ptr owns the layout while it is being filled; release() hands it to the parent
    // layout, which owns it from then on.
    content()->addLayout(row.release());
    m_explanation = ui::makePlainLabel(this, QStringLiteral("debugLogExplanation"));
    m_explanation->setProperty("hint", true);
    content()->addWidget(m_explanation);

    auto buttons = std::make_unique<QHBoxLayout>();
    buttons->setSpacing(10);
    m_upload = ui::makeChild<QPushButton>(this);
    m_upload->setObjectName(QStringLiteral("debugLogUpload"));
    // Keeps the button at least 100 by 36 while its text is empty during an upload, leaving room
    // for the indicator.
    m_upload->setMinimumSize(100, 36);
    auto inside = std::make_unique<QHBoxLayout>();
    inside->setContentsMargins(0, 0, 0, 0);
    // A child of the button itself and centred by the button's own layout, so it appears in the
    // place of the label.
    m_progress = ui::makeChild<ui::BusyIndicator>(m_upload, 12);
    m_progress->hide();
    inside->addWidget(m_progress, 0, Qt::AlignCenter);
    m_upload->setLayout(inside.release());
    m_upload->setEnabled(available);
    connect(m_upload, &QPushButton::clicked, this, &DebugLogSection::upload);
    buttons->addWidget(m_upload);
    m_export = ui::makeChild<QPushButton>(this);
    m_export->setObjectName(QStringLiteral("debugLogExport"));
    m_export->setMinimumHeight(36);
    m_export->setEnabled(available);
    connect(m_export, &QPushButton::clicked, this, [this] {
        // The language is taken at the click, so a failure is reported in that language even if
        // another is chosen during the export. The coroutine gets no pointer to the page.
        engine::detach(runExport(*m_services.debugLogs, m_services.snackBars, m_services.language.language()),
                       QStringLiteral("exportDebugLogs"));
    });
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    content()->addLayout(buttons.release());
    content()->addStretch(1);
    // Comes last because the texts go to widgets that must exist by then. It belongs in this
    // constructor, since a virtual call from the base constructor would not reach this class's
    // overrides.
    retranslate(texts);
}

QString DebugLogSection::titleOf(const settings::AppLocalizations& texts) const {
    return settingItemTitle(SettingItem::debugLog, texts);
}

void DebugLogSection::retranslateContent(const settings::AppLocalizations& texts) {
    m_switchTitle->setText(titleOf(texts));
    m_explanation->setText(texts.text(
        QStringLiteral("即使启用, 我们也不会主动收集它们，因为这些日志包含了您的网络活动, 比如使用了哪些应用和网站。"
                       "你需要点击上传按钮或者将这些日志通过电报/邮箱给我们。我们在处理完日志后会立刻删除日志。"),
        QStringLiteral("If enabled, debug logs will be saved to device. Even enabled, we do not collect them "
                       "automatically since these logs contain your network activities, including the websites and apps "
                       "you use. You need to upload the logs by clicking the upload button or send the logs to us by "
                       "Telegram or Email. We delete the logs immediately once we process them.")));
    // Kept apart from the button, whose text is empty during an upload. If the language changes
    // meanwhile, the new label waits here and setUploading(false) puts it on the button.
    m_uploadText = texts.text(QStringLiteral("上传"), QStringLiteral("Upload"));
    m_upload->setText(m_uploading ? QString() : m_uploadText);
    m_export->setText(texts.text(QStringLiteral("保存至下载"), QStringLiteral("Save to Download")));
}

void DebugLogSection::switchTo(bool on) {
    // Moves the switch at once, without waiting for the detached operation to finish.
    m_switch->setOn(on);
    engine::detach(m_services.debugLogs->onDebugLogSwitch(on), QStringLiteral("onDebugLogSwitch"));
}

void DebugLogSection::upload() {
    if (m_uploading) return;
    // Becomes null when the page is destroyed, so a late progress report, including the final
    // false, is dropped instead of touching a deleted page.
    QPointer<DebugLogSection> self(this);
    engine::detach(runUpload(*m_services.debugLogs, [self](bool uploading) {
                       if (self) self->setUploading(uploading);
                   }),
                   QStringLiteral("uploadDebugLogs"));
}

// The indicator stands where the label was.
void DebugLogSection::setUploading(bool uploading) {
    m_uploading = uploading;
    m_upload->setText(uploading ? QString() : m_uploadText);
    m_progress->setVisible(uploading);
}

} // namespace shell
