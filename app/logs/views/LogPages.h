#pragma once

#include "Page.h"

#include <memory>

namespace settings {
class AppLocalizations;
}

namespace logs {

class ConnectionLog;

// The log branch's pages for the root's page factory: every location of the branch shows the
// connection log page. Callable as the factory calls a branch (location, route table, texts).
class LogPages {
public:
    explicit LogPages(ConnectionLog& log) : m_log(&log) {}

    template <typename Match, typename Table>
    std::unique_ptr<ui::Page> operator()(const Match&, Table, const settings::AppLocalizations& texts) const {
        return page(texts);
    }
    std::unique_ptr<ui::Page> page(const settings::AppLocalizations& texts) const;

private:
    ConnectionLog* m_log;
};

LogPages logPages(ConnectionLog& log);

} // namespace logs
