#include "ClientStackFixture.h"
#include "ShownTexts.h"

#include "AnyPacking.h"
#include "AppRoot.h"
#include "ConnectButton.h"
#include "Manager.h"
#include "Navigator.h"
#include "OutboundRepository.h"
#include "SettingItem.h"
#include "SettingsStore.h"
#include "TrayIcon.h"
#include "x/proxy/proxy.pb.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>

#include <map>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

// User data of the walk: shown as typed, in either language.
const QStringList kUserData = {QStringLiteral("N1"), QStringLiteral("M1")};

const QSet<QString> kLinkButtons = {"aboutWebsite", "aboutRate", "xLink", "telegramLink", "sourceCodeButton",
                                    "privacyPolicyButton"};

bool skipped(const QAbstractButton& button) {
    if (qobject_cast<const shell::ConnectButton*>(&button)) return true;
    // The window's own buttons (closing it ends the walk) and the language itself.
    for (const QObject* o = &button; o; o = o->parent()) {
        const QString name = o->objectName();
        if (name == QLatin1String("windowButtons") || name == QLatin1String("languagePicker")) return true;
        // These open the desktop's browser.
        if (kLinkButtons.contains(name)) return true;
    }
    return false;
}

// Walks the window: every location, and below each every button it shows (tabs and chips too,
// newest first so a tab's own buttons are pressed before the next tab), every window or menu a
// press opens and every entry of such a menu, collecting the texts of all of them.
class Walker {
public:
    Walker(shell::AppRoot& root, QWidget& window) : m_root(root), m_window(window) {}

    void walk(const QString& location) {
        m_root.navigator().go(location);
        settle();
        collectTexts(m_window, m_seen);
        QSet<QString> pressed;
        // The buttons of one place in a list (a row's delete, an entry's chip) are alike: a few
        // of each show what they open.
        QHash<QString, int> alike;
        const auto wanted = [&](QAbstractButton& b) {
            return b.isVisible() && b.isEnabled() && !pressed.contains(keyOf(b)) && alike.value(pathOf(&b)) < 3;
        };
        std::vector<QPointer<QAbstractButton>> queue;
        for (int presses = 0; presses < 300; ++presses) {
            const QList<QAbstractButton*> buttons = visibleButtons();
            for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
                if (wanted(**it) && std::find(queue.begin(), queue.end(), *it) == queue.end())
                    queue.insert(queue.begin(), QPointer<QAbstractButton>(*it));
            QAbstractButton* next = nullptr;
            while (!queue.empty() && !next) {
                QPointer<QAbstractButton> front = queue.front();
                queue.erase(queue.begin());
                if (front && wanted(*front)) next = front;
            }
            if (!next) return;
            pressed.insert(keyOf(*next));
            ++alike[pathOf(next)];
            QPointer<QAbstractButton> button(next);
            runAndCollect([button] {
                if (button) button->click();
            }, true);
            collectTexts(m_window, m_seen);
            if (m_root.navigator().location() != location) {
                m_root.navigator().go(location);
                settle();
            }
        }
    }

    void collectMenu(const QMenu& menu) {
        for (const QAction* action : menu.actions())
            if (!action->text().isEmpty()) m_seen.push_back({action->text(), QStringLiteral("tray menu")});
    }
    const std::vector<SeenText>& seen() const { return m_seen; }

private:
    QString keyOf(const QAbstractButton& b) const { return pathOf(&b) + u'|' + b.text() + u'|' + b.toolTip(); }

    QList<QAbstractButton*> visibleButtons() const {
        QList<QAbstractButton*> out;
        for (QAbstractButton* b : m_window.findChildren<QAbstractButton*>())
            if (b->isVisible() && !skipped(*b)) out << b;
        return out;
    }

    static void settle() { processEventsUntil([] { return false; }, 60ms); }

    QList<QWidget*> openWindows() const {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &m_window && !w->inherits("QTipLabel")) out << w;
        return out;
    }

    // Runs act (which may open windows, modal ones too) and collects and closes every window it
    // opened; entries of a menu it opened are then triggered each in turn when withEntries.
    void runAndCollect(const std::function<void()>& act, bool withEntries) {
        const QList<QWidget*> before = openWindows();
        std::vector<QPointer<QAction>> entries;
        std::map<QWidget*, int> ticks;
        QTimer watcher;
        watcher.setInterval(50);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* w : openWindows()) {
                if (before.contains(w)) continue;
                // A few ticks first, for what the window reads on opening.
                if (++ticks[w] < 3) continue;
                if (!qobject_cast<QFileDialog*>(w)) {
                    collectTexts(*w, m_seen);
                    pressTabs(*w);
                }
                if (auto* menu = qobject_cast<QMenu*>(w)) {
                    for (QAction* action : menu->actions()) {
                        if (action->menu()) collectTexts(*action->menu(), m_seen);
                        else if (!action->isSeparator() && action->isEnabled()) entries.push_back(action);
                    }
                }
                if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
                else w->close();
            }
        });
        watcher.start();
        act();
        processEventsUntil([&] {
            for (QWidget* w : openWindows())
                if (!before.contains(w)) return false;
            return true;
        }, 3s);
        settle();
        watcher.stop();
        if (!withEntries) return;
        for (const QPointer<QAction>& entry : entries) {
            runAndCollect([entry] {
                if (entry) entry->trigger();
            }, false);
            collectTexts(m_window, m_seen);
        }
    }

    // The tabs and choice chips of an opened window, each chosen once.
    void pressTabs(QWidget& w) {
        for (QTabBar* tabs : w.findChildren<QTabBar*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                settle();
                collectTexts(w, m_seen);
            }
        }
    }

    shell::AppRoot& m_root;
    QWidget& m_window;
    std::vector<SeenText> m_seen;
};

QString report(const QStringList& faults) { return faults.join(QStringLiteral("\n")); }

class LanguageWalkTest : public ClientStackTest, public ::testing::WithParamInterface<settings::Language> {
protected:
    void beforeStart(const QDir& root) override {
        settings::SettingsStore(root.filePath("support")).setLanguage(GetParam());
    }

    // A node and a custom route mode, so the node views and the route-mode editor show.
    void addUserData() {
        x::HandlerConfig config;
        config.mutable_outbound()->set_tag("N1");
        config.mutable_outbound()->set_address("127.0.0.1");
        config.mutable_outbound()->set_port(1);
        *config.mutable_outbound()->mutable_protocol() = core_api::pack(x::proxy::SocksClientConfig());
        engine::testing::runTask(services->nodeRepository().addHandlerToDefaultGroup(db::newOutboundHandler(config)));
        db::AppDatabaseManagers managers(services->database());
        engine::testing::runTask(
            managers.customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert("M1", {})));
    }

    std::vector<SeenText> walkEverything() {
        addUserData();
        Walker walker(*desktop->root(), *desktop->window());
        QStringList locations{"/node", "/log", "/route", "/server"};
        for (shell::SettingItem item : shell::kSettingItems) locations << shell::settingLocationOf(item);
        for (const QString& location : locations) walker.walk(location);
        walker.collectMenu(desktop->tray()->menu());
        std::vector<SeenText> seen = walker.seen();
        for (const QString& message : shownTexts) seen.push_back({message, QStringLiteral("snack bar")});
        return seen;
    }
};

bool isUserData(const QString& text) {
    return kUserData.contains(text.trimmed());
}

TEST_P(LanguageWalkTest, EveryPageDialogAndMenuSpeaksTheLanguage) {
    const std::vector<SeenText> seen = walkEverything();

    ASSERT_GT(seen.size(), 200u);
    QSet<QString> faults;
    for (const SeenText& s : seen) {
        // A licence is a legal text in the words its authors chose.
        if (isUserData(s.text) || s.where.contains(QLatin1String("licenseText"))) continue;
        if (GetParam() == settings::Language::en) {
            // The language entry names Chinese in Chinese, as language lists do.
            if (hasCjk(s.text) && s.text != QStringLiteral("简体中文(中国)"))
                faults.insert(s.text + QStringLiteral("    @ ") + s.where);
            continue;
        }
        // Each language's own name is shown in that language.
        if (s.text == QStringLiteral("English(United States)")) continue;
        for (const QString& w : foreignWords(s.text)) {
            if (kUserData.contains(w)) continue;
            faults.insert(w + QStringLiteral(" in \"") + s.text + QStringLiteral("\"    @ ") + s.where);
        }
    }
    QStringList sorted(faults.begin(), faults.end());
    sorted.sort();
    EXPECT_TRUE(sorted.isEmpty()) << sorted.size() << " texts out of language:\n" << report(sorted).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalkTest, ::testing::Values(settings::Language::en, settings::Language::zh),
                         [](const auto& info) { return info.param == settings::Language::en ? "English" : "Chinese"; });

} // namespace
} // namespace host
