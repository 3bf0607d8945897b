#pragma once

#include "AppDatabase.h"
#include "CoreConfigBuilder.h"
#include "SettingsStore.h"
#include "StoreConfigSettings.h"

#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace bench {

inline constexpr int kNodeCount = 20'000;
inline constexpr int kSelectorCount = 200;
inline constexpr int kNodesPerSelector = kNodeCount / kSelectorCount;
inline constexpr int kDomainCount = 100'000;
inline constexpr char kDomainSetName[] = "大集合";
inline constexpr char kRouteModeName[] = "压测";

// The name of the stored selector with that index, from 0 to kSelectorCount - 1.
QString selectorName(int index);

// A database with 20,000 nodes, 200 selectors (each over 100 nodes by relation rows, with a
// landing node) and a 100,000-domain set, and an active custom route mode whose rules name
// every node, every selector and the set; a builder over it with instant collaborators.
class BuildFixture {
public:
    BuildFixture();
    ~BuildFixture();

    db::AppDatabase& database() { return *m_database; }
    core::CoreConfigBuilder& builder() { return *m_builder; }

private:
    void fill();

    QTemporaryDir m_dir;
    std::unique_ptr<db::AppDatabase> m_database;
    std::unique_ptr<settings::SettingsStore> m_store;
    std::unique_ptr<core::StoreConfigSettings> m_settings;
    std::unique_ptr<core::CoreConfigBuilder> m_builder;
};

namespace detail {
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> capture(QCoro::Task<T> task) {
    try {
        co_return std::pair{std::optional<T>(co_await std::move(task)), std::exception_ptr()};
    } catch (...) {
        co_return std::pair{std::optional<T>(), std::current_exception()};
    }
}
} // namespace detail

// Runs the task on a nested event loop; rethrows its failure (QCoro::waitFor alone would wait
// for ever).
template <typename T>
T await(QCoro::Task<T> task) {
    auto [value, error] = QCoro::waitFor(detail::capture(std::move(task)));
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace bench
