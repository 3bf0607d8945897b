#pragma once

#include "ConnectionLogPage.h"
#include "LogStack.h"

#include <QDialog>

#include <memory>

namespace logs::testing {

// The log page offscreen over the development-core stack, in English.
class LogPageTest : public LogStackTest {
protected:
    // What a connect leaves in the log first: disconnected, connecting, connected.
    static constexpr int kStatusRows = 3;

    void TearDown() override;

    // Starts the log (switched on unless told) and shows its page as a window of that size.
    void showPage(int width = 600, int height = 700, bool logOn = true);
    // Waits until the view holds `count` items, then renders them.
    void settle(int count);
    // Waits until the newest item is the entry of that session, then renders.
    void settleOnSid(std::uint32_t sid);
    // Pushes routes sid first .. last, each to its own destination.
    void pushRoutes(std::uint32_t first, std::uint32_t last);
    int scrollValue() const;
    int scrollMaximum() const;
    void scrollTo(int value);
    // Taps the row's tappable part; answers the dialog it opened, if any.
    QDialog* tapRow(int row);

    std::unique_ptr<ConnectionLogPage> m_page;
};

} // namespace logs::testing
