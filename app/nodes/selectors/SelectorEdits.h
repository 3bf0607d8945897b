#pragma once

#include "SelectorStore.h"

#include "SharedPromise.h"
#include "Subscription.h"

#include "x/router.pb.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace nodes {

// Which of the core's selector calls a stored change asks for.
enum class SelectorChangeKind { selector, filter, balancer };

// What follows a stored change, with the configuration as it now stands: the running core hears
// of it, or the holder of the proxy selector does.
using SelectorChanged = std::function<QCoro::Task<>(const x::SelectorConfig& config, SelectorChangeKind kind)>;

// One selector's configuration as shown, and its changes. The shown configuration follows the
// stored row, so a change made in another view of the same selector shows here too. The changes
// of one selector run one at a time in the order asked, each applied to the configuration as
// stored when its turn comes, so two quick clicks both stay and a change made elsewhere is not
// overwritten. A change is written first; only a stored change reaches the shown configuration
// and then the callback.
class SelectorEdits final : public QObject, public std::enable_shared_from_this<SelectorEdits> {
    Q_OBJECT
public:
    SelectorEdits(SelectorStore store, x::SelectorConfig config, SelectorChanged changed);

    const x::SelectorConfig& config() const { return m_config; }
    QString name() const { return QString::fromStdString(m_config.tag()); }

    QCoro::Task<> setAll(bool all);
    QCoro::Task<> setStrategy(x::SelectorConfig::SelectingStrategy strategy);
    QCoro::Task<> setBalanceStrategy(x::SelectorConfig::BalanceStrategy strategy);
    QCoro::Task<> addLandHandler(std::int64_t id);
    // Removes the first occurrence of the id.
    QCoro::Task<> removeLandHandler(std::int64_t id);

    // The relation writers of the partial range: the relation row, then the shown list.
    QCoro::Task<> saveSelectorHandlers(std::int64_t id, bool selected);
    QCoro::Task<> saveSelectorGroups(QString name, bool selected);
    QCoro::Task<> saveSelectorSubscriptions(std::int64_t id, bool selected);

signals:
    // The shown configuration changed.
    void configChanged();

private:
    using Change = std::function<void(x::SelectorConfig&)>;
    enum class Relation { handler, group, subscription };
    struct RelationChange {
        Relation relation;
        std::int64_t id = 0;
        QString group;
        bool selected = false;
    };

    // Waits for the changes asked before; the turn passes on when the returned holder goes.
    class Turn {
    public:
        explicit Turn(std::shared_ptr<engine::SharedPromise<>> done) : m_done(std::move(done)) {}
        ~Turn() { m_done->setValue(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        std::shared_ptr<engine::SharedPromise<>> m_done;
    };

    QCoro::Task<> storedChange(Change change, SelectorChangeKind kind);
    QCoro::Task<> relationChange(RelationChange change);
    // The stored configuration with the change applied, written and shown.
    QCoro::Task<> writeChanged(const Change& change);
    void showStored(const std::optional<x::SelectorConfig>& stored);

    SelectorStore m_store;  // a handle on the database, kept for changes that outlive their card
    x::SelectorConfig m_config;
    SelectorChanged m_changed;
    std::shared_ptr<engine::SharedPromise<>> m_lastTurn;
    int m_running = 0; // changes asked and not yet shown
    engine::Subscription m_watch;
};

} // namespace nodes
