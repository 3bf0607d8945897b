/*
 * Drives the node editor from opening to its result, in both the dialog and the page host. The
 * fixture starts editNode() as a detached coroutine and stores what it returns, while the test
 * types and clicks in the widgets it opened. Since the coroutine stays suspended until the editor
 * ends, whether a result has arrived tells if the editor is still open. Events are drained after
 * opening, saving and cancelling, before the outcome is read.
 */
#include "NodeEditor.h"
#include "ViewFixtures.h"

#include "AnyPacking.h"
#include "Detach.h"
#include "TestSupport.h"

#include "x/handler.pb.h"

#include <QLineEdit>

namespace nodes::testing {
namespace {

using engine::testing::drainEvents;

// Every field a save should keep or clear starts with a value other than its default. Otherwise a
// test could not tell a cleared speed or country from one that was never set.
db::OutboundHandler testedRow() {
    db::OutboundHandler row;
    row.id = 7;
    row.selected = true;
    row.subId = 3;
    row.countryCode = QStringLiteral("JP");
    row.serverIp = QStringLiteral("203.0.113.9");
    row.speed = 5.5;
    row.ping = 120;
    row.ok = 1;
    x::OutboundHandlerConfig& node = *row.config.mutable_outbound();
    node.set_tag("tokyo");
    node.set_address("tokyo.example.com");
    node.set_port(443);
    x::proxy::TrojanClientConfig trojan;
    trojan.set_password("secret");
    *node.mutable_protocol() = core_api::pack(trojan);
    return row;
}

class NodeEditorTest : public EditorHostTest {
protected:
    // Clears the earlier result first, so a test can open a second editor without mistaking the
    // first outcome for the new one.
    void open(EditorPlace place, db::OutboundHandler row = testedRow()) {
        result.reset();
        engine::detach(run(std::move(place), std::move(row)), QStringLiteral("editNode"));
        drainEvents();
    }

    // Place and row are taken by value because the coroutine outlives the call to open() and needs
    // its own copies.
    QCoro::Task<> run(EditorPlace place, db::OutboundHandler row) {
        auto editing = editNode(std::move(place), std::move(row));
        result = co_await std::move(editing);
    }

    void clickSave() {
        clickOn(*frame(), QStringLiteral("editorSave"));
        drainEvents();
    }

    // Empty while the editor is open; holding an empty inner value after cancelling or refusing to
    // open; holding a row after saving.
    std::optional<std::optional<db::OutboundHandler>> result;   // outer: the editor has closed
};

// One host per window width: 1000 gives a dialog and 500 a page in the stack. The name becomes the
// suffix of the generated test name.
struct HostCase {
    const char* name;
    double width;
    const char* editor;
    bool isDialog;
};

class NodeEditorHosts : public NodeEditorTest, public ::testing::WithParamInterface<HostCase> {};

// Both hosts save alike: the edited row's id, selection and subscription, no test results.
TEST_P(NodeEditorHosts, SaveGivesTheEditedRowWithTheNewNodeAndNoTestResults) {
    open(placeAt(GetParam().width));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(dialog() != nullptr, GetParam().isDialog);
    QWidget* editor = window.findChild<QWidget*>(QString::fromLatin1(GetParam().editor));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(control<QLineEdit>(*editor, QStringLiteral("port"))->text(), QStringLiteral("443"));
    typeInto(*editor, QStringLiteral("name"), QStringLiteral("osaka"));
    clickSave();

    // Both levels are checked before the double dereference below: the editor has closed, and it
    // closed with a row.
    ASSERT_TRUE(result && *result);
    const db::OutboundHandler& saved = **result;
    EXPECT_EQ(saved.id, 7);
    EXPECT_TRUE(saved.selected);
    EXPECT_EQ(saved.subId, 3);
    EXPECT_EQ(saved.countryCode, QString());
    EXPECT_EQ(saved.serverIp, QString());
    EXPECT_EQ(saved.speed, 0);
    EXPECT_EQ(saved.ping, 0);
    EXPECT_EQ(saved.ok, 0);
    ASSERT_TRUE(saved.config.has_outbound());
    EXPECT_EQ(saved.config.outbound().tag(), "osaka");
    // Saving moves the port into the list of ranges: the single port 443 becomes 0, and one range
    // starting at 443 takes its place.
    EXPECT_EQ(saved.config.outbound().port(), 0u);
    ASSERT_EQ(saved.config.outbound().ports_size(), 1);
    EXPECT_EQ(saved.config.outbound().ports(0).from(), 443u);
    EXPECT_EQ(frame(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Widths, NodeEditorHosts,
                         ::testing::Values(HostCase{"dialog", 1000, "editNodeDialog", true},
                                           HostCase{"page", 500, "nodeEditorPage", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeEditorTest, AFailingCheckKeepsTheEditorOpenAndCancelGivesNothing) {
    open(placeAt(1000));
    typeInto(*frame(), QStringLiteral("trojan.password"), QString());
    clickSave();
    // The failed check leaves the coroutine suspended, so even the outer value is missing.
    // Cancelling then fills it with an empty inner value.
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(messageUnder(*frame(), QStringLiteral("trojan.password")), QStringLiteral("Password cannot be empty"));
    clickOn(*frame(), QStringLiteral("editorCancel"));
    drainEvents();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);

    // In the narrow host the back button plays the part of Cancel, and the stack must return to
    // its home widget.
    open(placeAt(500));
    clickOn(*frame(), QStringLiteral("backButton"));
    drainEvents();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(stack->currentWidget(), home);
}

TEST_F(NodeEditorTest, ANodeOfAProtocolTheFormDoesNotEditOpensNothingAndSaysWhy) {
    db::OutboundHandler row = testedRow();
    // Only the type URL changes and the packed bytes stay those of the Trojan settings, so the
    // refusal follows from the URL.
    row.config.mutable_outbound()->mutable_protocol()->set_type_url("type.googleapis.com/x.proxy.WireguardClientConfig");
    open(placeAt(1000), row);
    // The result is already there after open(), with no click, because editNode() finishes without
    // showing an editor.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(snackBarText(), QStringLiteral("Cannot edit the node: This version cannot edit the node's protocol. Update "
                                             "Ombrix, or delete the node and add it again.\nDetails: unknown protocol: "
                                             "type.googleapis.com/x.proxy.WireguardClientConfig"));
}

} // namespace
} // namespace nodes::testing
