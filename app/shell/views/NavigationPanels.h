#pragma once

#include "AppLocalizations.h"

#include <QWidget>

namespace shell {

class ConnectButton;
class ConnectionHolder;
class NavigationEntries;

// The wide layout's rail: the logo, a large connect button, then the destinations. The wide
// layout has no title bar, so a press on the rail's empty part moves the window.
class MainNavigationRail final : public QWidget {
    Q_OBJECT
public:
    MainNavigationRail(ConnectionHolder& holder, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    NavigationEntries* entries() const { return m_entries; }
    void retranslate(const settings::AppLocalizations& texts);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ConnectButton* m_connect;
    NavigationEntries* m_entries;
};

// The middle layout's rail with the labels of all entries and a small connect button. Its
// entries are made once, but they follow a language change.
class HomeNavigationBar final : public QWidget {
    Q_OBJECT
public:
    HomeNavigationBar(ConnectionHolder& holder, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    NavigationEntries* entries() const { return m_entries; }
    void retranslate(const settings::AppLocalizations& texts);

private:
    ConnectButton* m_connect;
    NavigationEntries* m_entries;
};

} // namespace shell
