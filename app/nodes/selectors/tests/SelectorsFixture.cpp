/*
 * Test support for selector code: it puts rows straight into the test database and reads them
 * back, so that tests can compare stored state with what the editing code reports. The
 * asynchronous store and database work goes through runTask, which lets the helpers return plain
 * values. SetUp has to run first, since the helpers work through m_store and the base fixture's
 * m_stack.
 */
#include "SelectorsFixture.h"

#include "AppDatabase.h"
#include "Connection.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "Statement.h"
#include "TestSupport.h"

#include "x/router.pb.h"

namespace nodes::testing {

void SelectorsFixture::SetUp() {
    // The base comes first because the store is built on the database of its m_stack.
    NodesFixture::SetUp();
    m_store = std::make_unique<SelectorStore>(m_stack->database());
}

void SelectorsFixture::TearDown() {
    NodesFixture::TearDown();
    m_store.reset();
}

x::SelectorConfig SelectorsFixture::storeSelector(const QString& name) {
    x::SelectorConfig config;
    config.set_tag(name.toStdString());
    config.mutable_filter()->set_all(true);
    // A failed insert marks the test as failed but does not stop it; the config is returned either
    // way.
    EXPECT_TRUE(engine::testing::runTask(m_store->insertSelector(name, config)));
    return config;
}

std::optional<x::SelectorConfig> SelectorsFixture::storedConfig(const QString& name) {
    for (const auto& row : engine::testing::runTask(m_store->loadSelectors())) {
        if (row.name == name) return row.config;
    }
    return std::nullopt;
}

std::int64_t SelectorsFixture::relationRows(const QString& table, const QString& selector) {
    // A table name cannot be a bound parameter in SQL, so it is put into the text, while the
    // selector name is bound.
    const auto count = [table, selector](db::Connection& c) {
        auto statement = c.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE selector_name = ?").arg(table));
        statement.bindText(1, selector);
        return statement.step() ? statement.columnInt(0) : std::int64_t{0};
    };
    return engine::testing::runTask(m_stack->database().run(count));
}

std::int64_t SelectorsFixture::storeSubscription(const QString& name) {
    const auto insert = [name](db::Connection& c) {
        auto statement = c.prepare(QStringLiteral(
            "INSERT INTO subscriptions (name, link, last_update, last_success_update) VALUES (?, ?, 0, 0)"));
        statement.bindText(1, name);
        statement.bindText(2, QStringLiteral("https://sub.example/") + name);
        statement.run();
        // Read inside the same job and on the same connection as the insert, so the id belongs to
        // this row.
        return c.lastInsertRowid();
    };
    return engine::testing::runTask(m_stack->database().run(insert));
}

std::shared_ptr<SelectorEdits> SelectorsFixture::editsOf(const x::SelectorConfig& config) {
    SelectorChanged changed = [this](const x::SelectorConfig& shown, SelectorChangeKind kind) -> QCoro::Task<> {
        // The change is copied before the first co_await, and only the copy is used after it, so
        // the reference need not outlive the suspension.
        Call call{kind, shown, std::nullopt};
        const QList<db::HandlerSelector> rows = co_await m_store->loadSelectors();
        for (const auto& row : rows) {
            // A row matches by its config's tag or by its row name; with no match storedThen stays
            // empty, which is how a test sees that nothing was stored at that moment.
            if (row.config.tag() == call.config.tag() || row.name.toStdString() == call.config.tag())
                call.storedThen = row.config;
        }
        calls.push_back(std::move(call));
    };
    return std::make_shared<SelectorEdits>(*m_store, config, std::move(changed));
}

void SelectorsFixture::useInCustomMode(const QString& selector) {
    x::RouterConfig router;
    router.add_rules()->set_selectortag(selector.toStdString());
    const QByteArray bytes = QByteArray::fromStdString(router.SerializeAsString());
    const auto insert = [bytes](db::Connection& connection) {
        auto statement = connection.prepare(
            QStringLiteral("INSERT INTO custom_route_modes (name, router_config) VALUES ('mine', ?)"));
        statement.bindBlob(1, bytes);
        statement.run();
    };
    engine::testing::runTask(m_stack->database().run(insert));
    // The mode is selected after its row is stored, so the setting names a mode that exists.
    m_stack->settings().setRoutingMode(QStringLiteral("mine"));
}

void SelectorsFixture::loadViews(qsizetype count) {
    run(LoadNodes{});
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return controller().state().views.size() >= count; }))
        << controller().state().views.size();
}

} // namespace nodes::testing
