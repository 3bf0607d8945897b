// Renders the routing views offscreen at widths 800 and 500, in English and Chinese, light and
// dark, over a fresh database with the default sets and a few entries: the simple face, the Set
// tab's three pages, the four set editors and the two add dialogs. Each is saved as
// <folder>/<view>-<width>-<language>-<theme>.png.

#include "AddAppDialog.h"
#include "AddEntryDialog.h"
#include "AppListEditor.h"
#include "AtomicDomainSetDialog.h"
#include "AtomicIpSetDialog.h"
#include "DomainListEditor.h"
#include "GreatDomainSetDialog.h"
#include "GreatIpSetDialog.h"
#include "IpListEditor.h"
#include "RoutingPage.h"
#include "SetsTab.h"

#include "EntryActions.h"
#include "RoutingPorts.h"
#include "SetActions.h"

#include "MessageHost.h"

#include "AppDatabase.h"
#include "BuiltInNames.h"
#include "TableOps.h"

#include "ChoiceChips.h"
#include "EditorPageHost.h"
#include "MakeChild.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"

#include "SavePicture.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

using namespace std::chrono_literals;

// The pictures tell the core nothing and show no messages.
class NoCore final : public routing::GeoDomainPort {
public:
    // The co_return makes the empty body a coroutine that finishes at once, so a caller awaiting
    // it is not held up.
    QCoro::Task<> addGeoDomain(QString, x::common::geo::Domain) override { co_return; }
    QCoro::Task<> removeGeoDomain(QString, x::common::geo::Domain) override { co_return; }
};
class NoMessages final : public core::MessageHost {
public:
    std::optional<settings::AppLocalizations> localizations() const override { return std::nullopt; }
    void showSnackBar(const QString&, std::optional<std::chrono::milliseconds>) override {}
};

// Puts domains and ranges into the custom proxy set and apps into the proxy app set. Each task is
// run to its end before the next starts, so the samples are added in the order written and before
// main loads any lists.
void addSamples(routing::EntryActions& entries) {
    using Domain = x::common::geo::Domain;
    const QString proxy = QString::fromUtf8(core::names::kCustomProxySet);
    const QString apps = QString::fromUtf8(core::names::kProxyAppSet);
    // At least one sample for each of the four match types used here, so the domain list is
    // pictured with all of them.
    const struct {
        Domain::Type type;
        const char* value;
    } domains[] = {{Domain::Plain, "google"},       {Domain::Plain, "openai"},  {Domain::RootDomain, "github.com"},
                   {Domain::RootDomain, "wikipedia.org"}, {Domain::Full, "api.example.com"}, {Domain::Regex, "^ads\\..*$"}};
    for (const auto& d : domains) QCoro::waitFor(entries.addDomain(proxy, d.type, QString::fromUtf8(d.value)));
    QCoro::waitFor(entries.addApp(apps, x::AppId::Keyword, QStringLiteral("chrome")));
    QCoro::waitFor(entries.addApp(apps, x::AppId::Prefix, QStringLiteral("C:\\Program Files\\Docker\\Docker")));
    QCoro::waitFor(entries.addApp(apps, x::AppId::Exact, QStringLiteral("C:\\Tools\\telegram.exe")));
    QList<x::common::geo::CIDR> ranges;
    // The explicit length matters: built from the bare literal, a string would end at its first
    // zero byte, and the first address would keep one byte instead of four.
    for (const auto& [bytes, prefix] : {std::pair{std::string("\x0a\x00\x00\x00", 4), 8},
                                        std::pair{std::string("\xc0\xa8\x01\x00", 4), 24},
                                        std::pair{std::string("\x08\x08\x08\x08", 4), 32}}) {
        x::common::geo::CIDR cidr;
        cidr.set_ip(bytes);
        cidr.set_prefix(prefix);
        ranges.append(cidr);
    }
    // The ranges go in as one call with the whole list, unlike the domains and apps above.
    QCoro::waitFor(entries.addCidrs(proxy, ranges));
}

// A themed window of the given width holding one view.
struct Frame {
    // Applies the theme to the application as well as to root, so that widgets made outside root
    // get the same palette. The font goes to root alone: the application's font stays as it was
    // and is the same starting point for the next frame's themeFont.
    Frame(bool dark, settings::Language language, int width, int height) {
        const QPalette palette = ui::themePalette(dark);
        QApplication::setPalette(palette);
        root.setPalette(palette);
        root.setAutoFillBackground(true);
        root.setStyleSheet(ui::themeStyleSheet(palette));
        root.setFont(ui::themeFont(language, QApplication::font()));
        stack = ui::makeChild<QStackedWidget>(&root);
        // setLayout takes ownership, so the pointer is released to it; otherwise the layout would
        // be deleted twice.
        auto layout = std::make_unique<QVBoxLayout>();
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(stack);
        root.setLayout(layout.release());
        root.resize(width, height);
        // The model is told the width by hand, before a page is built with it.
        widthModel.setWidth(width);
    }
    // Raises the view and then runs the event loop for 300 ms, so that loading and layout that
    // depend on events can finish before the picture is taken.
    void show(QWidget* view) {
        stack->addWidget(view);
        stack->setCurrentWidget(view);
        root.show();
        engine::testing::processEventsFor(300ms);
    }
    QWidget root;
    QStackedWidget* stack;
    ui::WindowWidthModel widthModel;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    const QString routingFolder = QDir(folder).filePath(QStringLiteral("routing"));
    QDir().mkpath(routingFolder);
    // A temporary folder gives each run an empty database. It is declared before the database and
    // the settings store, so it is removed after both have been destroyed.
    QTemporaryDir support;
    if (!support.isValid()) return 1;
    db::AppDatabase database(support.path(), db::silentEnvironment(support.path()));
    settings::SettingsStore settingsStore(support.path());
    NoCore noCore;
    NoMessages noMessages;
    routing::EntryActions entries(database, noCore, noMessages);
    routing::SetActions sets(database, noMessages);
    // The samples are added before the set lists are loaded and before a view is made.
    addSamples(entries);
    const routing::RoutingViewServices services{database, entries, sets, {}};
    // Both lists are loaded once, and the set editors in every theme, language and width are
    // filled from these same copies.
    const routing::DomainSetLists domainSets = QCoro::waitFor(sets.loadDomainSets());
    const routing::IpSetLists ipSets = QCoro::waitFor(sets.loadIpSets());

    const struct {
        const char* name;
        settings::Language language;
    } languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};
    int failures = 0;
    // A picture that cannot be saved is counted and the run goes on, so one failure does not cost
    // the others; the count decides the exit code at the end.
    const auto save = [&](QWidget& widget, const QString& name) {
        if (!engine::testing::savePicture(widget.grab(), QDir(routingFolder).filePath(name + QStringLiteral(".png"))))
            ++failures;
    };
    // Two themes, two languages and two widths make 8 passes of 8 pictures, four of the page and
    // four of the set editors. The three add dialogs are taken once per theme and language, 12
    // more, for 76 in all.
    for (const bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto& language : languages) {
            const settings::AppLocalizations texts(language.language);
            const QString suffix = QStringLiteral("%1-%2").arg(QString::fromLatin1(language.name), theme);
            for (const int width : {800, 500}) {
                // The end of the file name: width 500 in Chinese and dark gives "-500-zh-dark".
                const QString tail = QStringLiteral("-%1-%2").arg(width).arg(suffix);
                {
                    // The frame ends with this block and takes its page along, so the lambdas
                    // below may capture texts and the actions by reference: those outlive the
                    // page.
                    Frame frame(dark, language.language, width, 640);
                    routing::RoutingPageViews views;
                    views.entryEditor = [&](routing::RouteCategory category, const QString& set, bool labelled,
                                            QWidget* parent) -> QWidget* {
                        const routing::EntryEditorOptions options{labelled, false};
                        switch (category) {
                        case routing::RouteCategory::domain:
                            return ui::makeChild<routing::DomainListEditor>(parent, database, entries, set, options, texts);
                        case routing::RouteCategory::app:
                            return ui::makeChild<routing::AppListEditor>(parent, database, entries, set, options, texts);
                        case routing::RouteCategory::ip:
                            return ui::makeChild<routing::IpListEditor>(parent, database, entries, set, options, texts);
                        }
                        // Reached only by a value outside the three cases above.
                        return nullptr;
                    };
                    // Only the Set tab is pictured here, so the other advanced tabs get an empty
                    // widget.
                    views.advancedView = [&](routing::AdvancedRoutePageSegment tab, QWidget* parent) -> QWidget* {
                        if (tab == routing::AdvancedRoutePageSegment::set)
                            return ui::makeChild<routing::SetsTab>(parent, services, routing::AppSetsPage::AskName{},
                                                                   texts);
                        return ui::makeChild<QWidget>(parent);
                    };
                    // The settings store is shared by all passes, so the simple face is chosen
                    // again before each page is built from it.
                    settingsStore.setAdvanceRouteMode(false);
                    auto* page = ui::makeChild<routing::RoutingPage>(frame.stack, std::move(views), settingsStore,
                                                                     frame.widthModel, texts);
                    frame.show(page);
                    save(frame.root, QStringLiteral("simple") + tail);
                    // From the simple face this click leads to the advanced one, where the chip
                    // with key 1 opens the Set tab. SetsTab starts on the domain category, so its
                    // first picture needs no further click.
                    page->faceSwitch()->click();
                    page->segments()->chip(QStringLiteral("1"))->click();
                    engine::testing::processEventsFor(300ms);
                    save(frame.root, QStringLiteral("sets-domain") + tail);
                    // The tab is made by the advancedView factory, so it can be looked up only
                    // after the clicks above have opened it.
                    auto* tab = page->findChild<routing::SetsTab*>();
                    // The keys are the RouteCategory numbers that SetsTab gives its chips. They
                    // have to follow that enum: if its order changed, the pictures would be saved
                    // under each other's names.
                    for (const auto& [key, name] : {std::pair{"1", "sets-app"}, std::pair{"2", "sets-ip"}}) {
                        tab->chips()->chip(QString::fromLatin1(key))->click();
                        engine::testing::processEventsFor(300ms);
                        save(frame.root, QString::fromLatin1(name) + tail);
                    }
                    settingsStore.setAdvanceRouteMode(false);
                }
                // The editors as a dialog shows them (at most 450 wide), or as a narrow page.
                const int editorWidth = width >= 600 ? 450 + 32 : width;
                // Shows one editor in a frame of its own. For width 800 the frame is 482 wide,
                // which leaves 450 between its two 16-pixel margins; for width 500 it stays 500
                // and leaves 468. The file name keeps the window width, so the first is still
                // saved with 800.
                const auto editor = [&](const QString& name, const std::function<QWidget*(QWidget*)>& make) {
                    Frame frame(dark, language.language, editorWidth, 560);
                    frame.show(make(frame.stack));
                    save(frame.root, name + tail);
                };
                editor(QStringLiteral("set-small-domain"), [&](QWidget* parent) {
                    return ui::makeChild<routing::AtomicDomainSetDialog>(parent, domainSets.small.value(2), database,
                                                                         texts);
                });
                editor(QStringLiteral("set-large-domain"), [&](QWidget* parent) {
                    return ui::makeChild<routing::GreatDomainSetDialog>(parent, domainSets.large.value(0).set, domainSets,
                                                                        texts);
                });
                editor(QStringLiteral("set-small-ip"), [&](QWidget* parent) {
                    return ui::makeChild<routing::AtomicIpSetDialog>(parent, ipSets.small.value(2), database, texts);
                });
                editor(QStringLiteral("set-large-ip"), [&](QWidget* parent) {
                    return ui::makeChild<routing::GreatIpSetDialog>(parent, ipSets.large.value(0).greatIpSetConfig, sets,
                                                                    texts);
                });
            }
            // The dialogs are windows of their own with no Frame around them, so the theme is put
            // on each one directly, in the same way as Frame does it.
            const auto dialog = [&](const QString& name, QDialog& shown) {
                const QPalette palette = ui::themePalette(dark);
                shown.setPalette(palette);
                shown.setAutoFillBackground(true);
                shown.setStyleSheet(ui::themeStyleSheet(palette));
                shown.setFont(ui::themeFont(language.language, QApplication::font()));
                shown.show();
                engine::testing::processEventsFor(100ms);
                // No width in this name, as the dialog takes its own size: for example
                // "add-ip-zh-dark".
                save(shown, name + QStringLiteral("-") + suffix);
            };
            {
                routing::AddEntryDialog domain(true, texts);
                dialog(QStringLiteral("add-domain"), domain);
            }
            {
                routing::AddEntryDialog ip(false, texts);
                dialog(QStringLiteral("add-ip"), ip);
            }
            {
                routing::AddAppDialog appDialog(texts);
                dialog(QStringLiteral("add-app"), appDialog);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
