#pragma once

#include "NodesFixture.h"
#include "SelectorEdits.h"
#include "SelectorStore.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace nodes::testing {

inline std::vector<std::uint32_t> chainOf(const x::SelectorConfig& c) {
    return {c.landhandlers().begin(), c.landhandlers().end()};
}

// The node list over the development core, with the selector store on the same database.
class SelectorsFixture : public NodesFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A selector stored as a new one is: all nodes, nothing else set.
    x::SelectorConfig storeSelector(const QString& name);
    std::optional<x::SelectorConfig> storedConfig(const QString& name);
    // The relation rows of a selector in one of the three tables.
    std::int64_t relationRows(const QString& table, const QString& selector);
    std::int64_t storeSubscription(const QString& name);
    // Editing over a stored selector; each change's callback is recorded in `calls`.
    std::shared_ptr<SelectorEdits> editsOf(const x::SelectorConfig& config);
    // A custom route mode whose one rule goes to `selector`, made the active mode.
    void useInCustomMode(const QString& selector);
    // Loads the node list until its views are there.
    void loadViews(qsizetype count);

    struct Call {
        SelectorChangeKind kind;
        x::SelectorConfig config;
        std::optional<x::SelectorConfig> storedThen; // what the database held when it was called
    };
    std::vector<Call> calls;
    std::unique_ptr<SelectorStore> m_store;
};

} // namespace nodes::testing
