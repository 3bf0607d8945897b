/*
 * Tests the chain editor model through hop order, hop state and the result of saveChain. Fixtures
 * build stored Trojan nodes and chains, the cases edit hops through their forms, and the outcome
 * is read back from the hop or the saved message. A refused save carries a message and no chain,
 * while an accepted one carries the chain. Hops are reached by position or by the key that the
 * insert calls return; a position shifts when hops move or go, a key does not.
 */
#include "ChainEditorModel.h"
#include "FormFixtures.h"
#include "OutboundForm.h"
#include "TrojanForm.h"

#include "AnyPacking.h"
#include "TestSupport.h"

#include "x/handler.pb.h"

#include <string>
#include <vector>

namespace nodes::testing {
namespace {

// A stored Trojan node that every check accepts.
x::OutboundHandlerConfig trojanNode(const std::string& tag, const std::string& password = "secret") {
    x::OutboundHandlerConfig node;
    node.set_tag(tag);
    node.set_address(tag + ".example.com");
    // One port is stored as a range with equal ends, here 443 to 443.
    node.add_ports()->set_from(443);
    node.mutable_ports(0)->set_to(443);
    x::proxy::TrojanClientConfig trojan;
    trojan.set_password(password);
    *node.mutable_protocol() = core_api::pack(trojan);
    return node;
}

// Unpacks the protocol again, so a check sees the password that was really packed and not the text
// of a form.
std::string passwordOf(const x::OutboundHandlerConfig& node) {
    x::proxy::TrojanClientConfig trojan;
    core_api::unpackTo(node.protocol(), trojan);
    return trojan.password();
}

std::vector<std::string> tagsOf(const x::ChainHandlerConfig& chain) {
    std::vector<std::string> tags;
    for (const auto& node : chain.handlers()) tags.push_back(node.tag());
    return tags;
}

// Reads the order from the model itself, so that a test can compare it with the order in the saved
// chain.
std::vector<std::string> tagsOf(ChainEditorModel& model) {
    std::vector<std::string> tags;
    for (qsizetype i = 0; i < model.hopCount(); ++i) tags.push_back(model.hopAt(i).name().toStdString());
    return tags;
}

x::ChainHandlerConfig storedChain(std::initializer_list<const char*> tags) {
    x::ChainHandlerConfig chain;
    chain.set_tag("my chain");
    for (const char* tag : tags) *chain.add_handlers() = trojanNode(tag);
    return chain;
}

TEST(ChainEditorModel, AChainNeedsTwoHops) {
    // 2 is the smallest accepted count; 0 and 1 lie below it, and 3 shows that longer chains keep
    // all their hops.
    for (const int hops : {0, 1, 2, 3}) {
        SCOPED_TRACE(hops);
        ChainEditorModel model;
        for (int i = 0; i < hops; ++i) model.insertExistingHop(i, trojanNode("hop" + std::to_string(i)));
        const ChainSave save = model.saveChain(english());
        if (hops < 2) {
            EXPECT_FALSE(save.chain);
            EXPECT_EQ(save.message, QStringLiteral("At least two nodes are required"));
        } else {
            // The next line dereferences the chain, so the test has to stop here when there is
            // none.
            ASSERT_TRUE(save.chain);
            EXPECT_EQ(save.chain->handlers_size(), hops);
        }
    }
    ChainEditorModel one;
    one.insertExistingHop(0, trojanNode("a"));
    EXPECT_EQ(one.saveChain(chinese()).message, QStringLiteral("至少需要两个节点"));
}

TEST(ChainEditorModel, AStoredChainOpensWithItsNameAndHopsAndSavesThemUnchanged) {
    const x::ChainHandlerConfig stored = storedChain({"first", "second"});
    ChainEditorModel model(stored);
    EXPECT_EQ(model.name(), QStringLiteral("my chain"));
    EXPECT_EQ(tagsOf(model), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(model.hopAt(0).isExpanded());
    const ChainSave save = model.saveChain(english());
    ASSERT_TRUE(save.chain) << save.message.toStdString();
    // The whole message is compared, so a name, address, port or password changed by opening and
    // saving would show up.
    EXPECT_TRUE(sameMessage(stored, *save.chain));

    // An empty name does not block the save; it is stored as an empty tag.
    model.setName(QString());
    EXPECT_EQ(model.saveChain(english()).chain->tag(), "");
}

// Collapsing a hop checks it: what passes is written whole, secrets included; what fails keeps
// the hop open with its messages and the node as it was.
TEST(ChainEditorModel, CollapsingAHopWritesEveryFieldThatPassesAndKeepsAFailingOneOpen) {
    ChainEditorModel model(storedChain({"first", "second"}));
    ChainHop& hop = model.hopAt(0);
    hop.expand();
    hop.form()->setAddress(QStringLiteral("changed.example.com"));
    hop.form()->trojan().setPassword(QStringLiteral("new secret"));
    ASSERT_TRUE(hop.collapse(english()));
    EXPECT_FALSE(hop.isExpanded());
    EXPECT_EQ(hop.node()->address(), "changed.example.com");
    EXPECT_EQ(passwordOf(*hop.node()), "new secret");

    // The second edit pairs a bad password with a good address. The failed collapse must hold back
    // both, so the node keeps changed.example.com from the first collapse.
    hop.expand();
    hop.form()->trojan().setPassword(QString());
    hop.form()->setAddress(QStringLiteral("lost.example.com"));
    EXPECT_FALSE(hop.collapse(english()));
    ASSERT_TRUE(hop.isExpanded());
    EXPECT_EQ(messagesOf(hop.errors()), (QMap<QString, QString>{{"trojan.password", "Password cannot be empty"}}));
    EXPECT_EQ(hop.node()->address(), "changed.example.com");
    EXPECT_FALSE(model.saveChain(english()).chain) << "an open hop that fails blocks the save";

    // Only the password is mended. The address typed before the failed collapse is still in the
    // open form, so the save now carries lost.example.com.
    hop.form()->trojan().setPassword(QStringLiteral("third"));
    const ChainSave save = model.saveChain(english());
    ASSERT_TRUE(save.chain) << save.message.toStdString();
    EXPECT_EQ(passwordOf(save.chain->handlers(0)), "third") << "an open hop saves what it shows";
    EXPECT_EQ(save.chain->handlers(0).address(), "lost.example.com");
}

TEST(ChainEditorModel, ANewHopFilledInAndCollapsedIsSavedWithAllItsFields) {
    ChainEditorModel model;
    model.insertExistingHop(0, trojanNode("first"));
    // insertNewHop returns a key and not a position, so indexOf has to translate it before hopAt
    // can be used.
    ChainHop& hop = model.hopAt(model.indexOf(model.insertNewHop(1)));
    hop.expand();
    OutboundForm& form = *hop.form();
    form.selectProtocol(OutboundType::trojan);
    form.setName(QStringLiteral("typed"));
    form.setAddress(QStringLiteral("typed.example.com"));
    // 8443 differs from the 443 of the fixture nodes, so the saved port can only come from this
    // form.
    form.setPort(QStringLiteral("8443"));
    form.trojan().setPassword(QStringLiteral("typed secret"));
    ASSERT_TRUE(hop.collapse(english()));
    EXPECT_EQ(hop.name(), QStringLiteral("typed"));
    const ChainSave save = model.saveChain(english());
    ASSERT_TRUE(save.chain) << save.message.toStdString();
    EXPECT_EQ(save.chain->handlers(1).tag(), "typed");
    EXPECT_EQ(save.chain->handlers(1).ports(0).from(), 8443u);
    EXPECT_EQ(passwordOf(save.chain->handlers(1)), "typed secret");
}

// A save checks collapsed hops by the same rules: a hop never filled in, or an existing node that
// does not pass, is named and opened with its messages.
TEST(ChainEditorModel, ASaveNamesTheFirstFailingHopAndOpensEveryFailingOne) {
    ChainEditorModel model;
    model.insertExistingHop(0, trojanNode("first"));
    model.insertNewHop(1);
    // A second failing hop shows the difference between the message, which names only the first
    // failure, and the opening, which covers both.
    x::OutboundHandlerConfig noAddress = trojanNode("broken");
    noAddress.clear_address();
    model.insertExistingHop(2, noAddress);

    ChainSave save = model.saveChain(english());
    EXPECT_FALSE(save.chain);
    // Hops are counted from 1 in messages, so index 1 reads as "Hop 2". This one was never given a
    // name, so no name follows the number.
    EXPECT_EQ(save.message, QStringLiteral("Hop 2: Server address cannot be empty"));
    EXPECT_FALSE(model.hopAt(0).isExpanded());
    EXPECT_TRUE(model.hopAt(1).isExpanded());
    EXPECT_TRUE(model.hopAt(2).isExpanded());
    EXPECT_EQ(messagesOf(model.hopAt(2).errors()),
              (QMap<QString, QString>{{"address", "Server address cannot be empty"}}));

    // With the unfilled hop gone, "broken" moves from index 2 to index 1. It is now the first
    // failure, named as the second hop with its tag in brackets.
    model.removeHop(model.hopAt(1).key());
    save = model.saveChain(chinese());
    EXPECT_EQ(save.message, QStringLiteral("第 2 个节点（broken）：服务器地址不能为空"));
}

TEST(ChainEditorModel, AHopOfAProtocolTheFormDoesNotEditIsRefusedByName) {
    x::ChainHandlerConfig stored = storedChain({"first", "second"});
    // Only the type URL is replaced and the packed Trojan bytes stay, so the refusal has to come
    // from the URL, which the error text quotes.
    stored.mutable_handlers(1)->mutable_protocol()->set_type_url("type.googleapis.com/x.proxy.Unknown");
    ChainEditorModel model(stored);
    ChainHop& hop = model.hopAt(1);
    EXPECT_EQ(engine::testing::errorTextOf([&] { hop.expand(); }),
              QStringLiteral("unknown protocol: type.googleapis.com/x.proxy.Unknown"));
    // A refused expand leaves the hop collapsed. The save then reports the same error text with
    // the hop's number and tag in front of it.
    EXPECT_FALSE(hop.isExpanded());
    EXPECT_EQ(model.saveChain(english()).message,
              QStringLiteral("Hop 2 (second): unknown protocol: type.googleapis.com/x.proxy.Unknown"));
}

// One drag and drop. from is the index of the dragged hop and gap is the space it is dropped into,
// so three hops have the gaps 0 to 3.
struct MoveCase {
    const char* name;
    qsizetype from;
    qsizetype gap;
    std::vector<std::string> order;

    friend void PrintTo(const MoveCase& value, std::ostream* out) { *out << value.name; }
};

class ChainHopMove : public ::testing::TestWithParam<MoveCase> {};

// A drop names the gap with the dragged hop still in the list.
TEST_P(ChainHopMove, DroppingIntoAGapMovesTheHopThere) {
    ChainEditorModel model(storedChain({"a", "b", "c"}));
    model.moveHop(GetParam().from, GetParam().gap);
    EXPECT_EQ(tagsOf(model), GetParam().order);
    const ChainSave save = model.saveChain(english());
    ASSERT_TRUE(save.chain);
    EXPECT_EQ(tagsOf(*save.chain), GetParam().order);
}

// Taking a hop out shifts the gaps after it: hop 0 dropped into gap 2 lands at index 1 and gives
// b, a, c. Gaps 1 and 2 both border hop 1, so dropping it into either changes nothing. Gap 4 lies
// past the last gap of three hops and leaves the order alone.
INSTANTIATE_TEST_SUITE_P(All, ChainHopMove,
                         ::testing::Values(MoveCase{"first_below_second", 0, 2, {"b", "a", "c"}},
                                           MoveCase{"first_to_end", 0, 3, {"b", "c", "a"}},
                                           MoveCase{"last_to_top", 2, 0, {"c", "a", "b"}},
                                           MoveCase{"onto_its_own_gap", 1, 1, {"a", "b", "c"}},
                                           MoveCase{"onto_the_gap_after_it", 1, 2, {"a", "b", "c"}},
                                           MoveCase{"outside", 0, 4, {"a", "b", "c"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChainEditorModel, HopsMadeFromTheSameNodeAreIndependent) {
    ChainEditorModel model;
    const x::OutboundHandlerConfig node = trojanNode("same");
    // The same node goes in three times, so a shared tag cannot identify a hop; the keys have to
    // differ.
    const quint64 first = model.insertExistingHop(0, node);
    const quint64 second = model.insertExistingHop(1, node);
    model.insertExistingHop(2, node);
    ASSERT_NE(first, second);

    ChainHop& edited = *model.hop(second);
    edited.expand();
    edited.form()->trojan().setPassword(QStringLiteral("only the second"));
    ASSERT_TRUE(edited.collapse(english()));
    // The edit reached the second hop only; the first still holds the password it was inserted
    // with.
    EXPECT_EQ(passwordOf(*model.hop(first)->node()), "secret");

    // The removed key finds nothing afterwards, while the second hop keeps its key although its
    // index falls from 1 to 0.
    model.removeHop(first);
    EXPECT_EQ(model.hopCount(), 2);
    EXPECT_EQ(model.hop(first), nullptr);
    EXPECT_EQ(model.indexOf(second), 0);
    EXPECT_EQ(passwordOf(*model.hopAt(0).node()), "only the second");
}

} // namespace
} // namespace nodes::testing
