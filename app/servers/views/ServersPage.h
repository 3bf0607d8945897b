#pragma once

#include "ServersPageServices.h"

#include "Page.h"
#include "Rows.h"

#include <QCoroTask>
#include <QPointer>

class QStackedWidget;

namespace ui {
class ChoiceChips;
}

namespace servers {

class ServerGrid;
class ServerPage;
class SshKeyList;

// The servers branch: the "Server" and "SSH Key" segments, the server grid or the common keys
// below. A server opens on its own page, inside this page when the window is wide, over the
// window when it is narrow.
class ServersPage final : public ui::Page {
    Q_OBJECT
public:
    enum class Segment { servers, keys };

    ServersPage(ServersPageServices services, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~ServersPage() override;

    void retranslate(const settings::AppLocalizations& texts) override;
    void choose(Segment segment);
    Segment segment() const { return m_segment; }
    ServerGrid* grid() const { return m_grid; }
    SshKeyList* keyList() const { return m_keys; }
    ui::ChoiceChips* segments() const { return m_segments; }
    // The server page shown now, inside this page or over the window; null when none.
    ServerPage* serverPage() const { return m_serverPage; }

    void openServer(const db::SshServer& server);
    void closeServer();

private:
    void addQuickDeploy(ServerPage& page, const db::SshServer& server, const ServerViewPlace& place);
    bool isCompact() const;
    QCoro::Task<> deleteServer(db::SshServer server);
    QCoro::Task<> editServer(std::optional<db::SshServer> server);

    ServersPageServices m_services;
    settings::AppLocalizations m_texts;
    Segment m_segment = Segment::servers;
    QStackedWidget* m_stack;
    ui::ChoiceChips* m_segments;
    QStackedWidget* m_content;
    ServerGrid* m_grid;
    SshKeyList* m_keys;
    QPointer<ServerPage> m_serverPage;
};

} // namespace servers
