#pragma once

#include "RoutingViewServices.h"
#include "SetPageModel.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace routing {

class DomainListEditor;
class IpListEditor;
class LargeSetRow;
class SetChipList;

// The domain or the IP sets page: its large sets as rows, its small sets as chips, and the entry
// editor of the chosen small set. Its lists are read each time it is shown anew.
class GeoSetsPage : public QWidget {
    Q_OBJECT
public:
    void retranslate(const settings::AppLocalizations& texts);

    SetPageModel& model() const { return *m_model; }
    SetChipList* smallChips() const { return m_chips; }
    QPushButton* addLargeButton() const { return m_addLarge; }
    QPushButton* addSmallButton() const { return m_addSmall; }
    QList<LargeSetRow*> largeRows() const;
    // The chosen set's entry editor; null or hidden while none is chosen.
    QWidget* entryEditor() const { return m_editor; }

protected:
    GeoSetsPage(SetPage kind, RoutingViewServices services, const settings::AppLocalizations& texts,
                QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    bool isDomain() const { return m_kind == SetPage::domain; }
    void applyState(const SetPageState& state);
    void showEntries(const std::optional<QString>& selected);
    void editSmall(int row);
    void deleteSmall(int row);
    void editLarge(int row);
    void deleteLarge(int row);
    void addLarge();
    void addSmall();

    SetPage m_kind;
    RoutingViewServices m_services;
    settings::AppLocalizations m_texts;
    std::shared_ptr<SetPageModel> m_model;  // shared with the edits still running
    QLabel* m_largeTitle;
    QPushButton* m_addLarge;
    QVBoxLayout* m_largeRows;
    QLabel* m_smallTitle;
    QPushButton* m_addSmall;
    SetChipList* m_chips;
    QVBoxLayout* m_editorSlot;
    QWidget* m_editor = nullptr;
    engine::Subscription m_stateSub;  // last: it ends first
};

class DomainSetsPage final : public GeoSetsPage {
    Q_OBJECT
public:
    DomainSetsPage(RoutingViewServices services, const settings::AppLocalizations& texts, QWidget* parent = nullptr)
        : GeoSetsPage(SetPage::domain, std::move(services), texts, parent) {}
};

class IpSetsPage final : public GeoSetsPage {
    Q_OBJECT
public:
    IpSetsPage(RoutingViewServices services, const settings::AppLocalizations& texts, QWidget* parent = nullptr)
        : GeoSetsPage(SetPage::ip, std::move(services), texts, parent) {}
};

// The explanation of large sets on the large-set titles.
QString largeSetExplanation(const settings::AppLocalizations& texts);

} // namespace routing
