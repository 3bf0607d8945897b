// Renders the selectors page offscreen at 299, 600 and 900 wide, in both languages, over a few
// selectors (one over part of the nodes with a chain that names a deleted node), and saves each
// as <folder>/<width>-<language>.png. The proxy selector's card belongs to the home page and is
// left out here.
#include "SelectorsPage.h"

#include "NodeListPort.h"
#include "SelectorStore.h"

#include "DevcoreStack.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "OutboundRepository.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "Theme.h"

#include "SavePicture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// The node list of the pictures: its views, and no events.
class PictureNodeList final : public nodes::NodeListPort {
public:
    // m_states is seeded from m_state, not from the moved-from parameter. This relies on m_state
    // being declared first, since members are initialised in declaration order.
    explicit PictureNodeList(nodes::NodeListState state) : m_state(std::move(state)), m_states(m_state) {}
    void add(nodes::NodeListEvent) override {}
    const nodes::NodeListState& state() const override { return m_state; }
    const engine::ReplayStream<nodes::NodeListState>& states() const override { return m_states; }

private:
    nodes::NodeListState m_state;
    engine::ReplayStream<nodes::NodeListState> m_states;
};

// Gives a row that is not stored yet. storeSamples takes the ids from the rows the repository
// hands back, not from this one.
db::OutboundHandler node(const char* name, const char* country) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(name);
    config.mutable_outbound()->set_address("198.51.100.7");
    config.mutable_outbound()->set_port(443);
    db::OutboundHandler row = db::newOutboundHandler(std::move(config));
    row.countryCode = QString::fromLatin1(country);
    return row;
}

// The filter takes all nodes unless the caller narrows it afterwards.
x::SelectorConfig selector(const char* name) {
    x::SelectorConfig config;
    config.set_tag(name);
    config.mutable_filter()->set_all(true);
    return config;
}

// Stores the nodes before the selectors, because the chain of the first selector refers to them by
// the ids they got when stored.
void storeSamples(nodes::SelectorStore& store, db::OutboundRepository& repository) {
    const db::OutboundHandler tokyo =
        engine::testing::runTask(repository.addHandlerToDefaultGroup(node("Tokyo 01", "JP")));
    const db::OutboundHandler frankfurt =
        engine::testing::runTask(repository.addHandlerToDefaultGroup(node("Frankfurt landing", "DE")));
    x::SelectorConfig streaming = selector("Streaming");
    // Undoes the default from selector(), so that the group tag on the next line is what picks the
    // nodes.
    streaming.mutable_filter()->set_all(false);
    streaming.mutable_filter()->add_grouptags("default");
    streaming.set_strategy(x::SelectorConfig::LEAST_PING);
    streaming.add_landhandlers(static_cast<std::uint32_t>(tokyo.id));
    streaming.add_landhandlers(9001); // a node deleted since
    streaming.add_landhandlers(static_cast<std::uint32_t>(frankfurt.id));
    x::SelectorConfig games = selector("Games");
    games.set_strategy(x::SelectorConfig::ALL_OK);
    games.set_balancestrategy(x::SelectorConfig::MEMORY);
    // The name holds markup characters, so the picture shows whether the card prints them as plain
    // text.
    x::SelectorConfig work = selector("Work & <b>office</b>");
    // The page shows its cards in stored order, so this list also sets their order in the
    // pictures.
    for (const auto& config : {streaming, games, work}) {
        engine::testing::runTask(store.insertSelector(QString::fromStdString(config.tag()), config));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/selectors");
    QDir().mkpath(folder);
    // Declared before the stack, so the folder is deleted only after the stack that works in it is
    // destroyed.
    QTemporaryDir support;
    if (!support.isValid()) return 1;
    core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), support.path());
    engine::testing::runTask(stack.openDatabase());
    db::OutboundRepository repository(stack.database());
    nodes::SelectorStore store(stack.database());
    storeSamples(store, repository);
    nodes::NodeListState state;
    // The same group tag that the first selector's filter names.
    state.views = {db::OutboundHandlerGroup{QStringLiteral("default")}};
    PictureNodeList nodeList(state);

    const QPalette palette = ui::themePalette(false);
    QApplication::setPalette(palette);
    int failures = 0;
    // Each picture gets its own language controller, root and page, because the page reads the
    // selectors once, when it is made.
    for (const int width : {299, 600, 900}) {
        for (const auto& [name, language] :
             {std::pair{"en", settings::Language::en}, std::pair{"zh", settings::Language::zh}}) {
            // Declared before root, so the page that holds a reference to it is destroyed first.
            settings::LanguageController languages(stack.settings(), {QStringLiteral("en")});
            languages.chooseLanguage(language);
            QWidget root;
            root.setAutoFillBackground(true);
            root.setStyleSheet(ui::themeStyleSheet(palette));
            root.setFont(ui::themeFont(language, QApplication::font()));
            auto layout = std::make_unique<QVBoxLayout>();
            layout->setContentsMargins(0, 0, 0, 0);
            auto* page = ui::makeChild<nodes::SelectorsPage>(
                &root, nodes::SelectorsPageServices{stack.database(), repository, nodeList, stack.coreController(),
                                                    stack.messages, languages});
            layout->addWidget(page);
            // setLayout takes ownership of the layout, hence the release.
            root.setLayout(layout.release());
            // Only 299 is below 300 and gets the height 1500; 600 and 900 get 760.
            root.resize(width, width < 300 ? 1500 : 760);
            root.show();
            // Runs the event loop for a while, so that pending layout and the page's queued work
            // can finish before the picture is taken.
            engine::testing::processEventsFor(std::chrono::milliseconds(300));
            const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(width).arg(QLatin1String(name)));
            // A picture that cannot be saved is counted and the rest are still made; the exit code
            // then becomes 1.
            if (!engine::testing::savePicture(root.grab(), file)) ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
