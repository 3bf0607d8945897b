#pragma once

#include <QString>

#include <optional>

namespace shell {

enum class RouteTableKind { wide, narrow };

// At least 600 logical pixels (or no number) picks the wide table.
RouteTableKind routeTableForWidth(double width);

// Where a location lands in one table: the branch and the location after redirects.
struct RouteMatch {
    int branch = 0;
    QString location;
    bool operator==(const RouteMatch&) const = default;
};

// The five-branch route table. Both tables send "/" to "/node"; the wide one sends "/setting"
// to "/setting/account". More than five redirects in a row, or a location no branch holds,
// match nothing.
class RouteTable {
public:
    explicit RouteTable(RouteTableKind kind) : m_kind(kind) {}
    RouteTableKind kind() const { return m_kind; }
    std::optional<RouteMatch> match(const QString& location) const;
    bool operator==(const RouteTable&) const = default;

    static constexpr int kRedirectLimit = 5;

private:
    std::optional<QString> redirect(const QString& location) const;
    RouteTableKind m_kind;
};

} // namespace shell
