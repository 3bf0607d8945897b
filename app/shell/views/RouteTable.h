#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace shell {

enum class RouteTableKind { wide, narrow };

// At least 600 logical pixels (or no number) picks the wide table.
RouteTableKind routeTableForWidth(double width);

// Where a location lands in one table: the branch and the location after redirects.
// coversWindow: the page goes above the home shell, navigation included, and shows its own
// title bar with a back action.
struct RouteMatch {
    int branch = 0;
    QString location;
    bool coversWindow = false;
    bool operator==(const RouteMatch&) const = default;
};

// The five-branch route table. Both tables send "/" to "/node"; the wide one sends "/setting",
// and "/setting/" with a name that is no settings entry's, to "/setting/account". More than five redirects in a row, or a location no branch holds,
// match nothing. In the narrow table the locations below "/setting" cover the window, each
// over its parent, and the settings list stays under them on the branch.
class RouteTable {
public:
    explicit RouteTable(RouteTableKind kind) : m_kind(kind) {}
    RouteTableKind kind() const { return m_kind; }
    std::optional<RouteMatch> match(const QString& location) const;
    // The pages the location shows, bottom first: the branch's page, then the covering ones.
    // Empty when nothing matches.
    QList<RouteMatch> pagesOf(const QString& location) const;
    bool operator==(const RouteTable&) const = default;

    static constexpr int kRedirectLimit = 5;

private:
    std::optional<QString> redirect(const QString& location) const;
    RouteTableKind m_kind;
};

} // namespace shell
