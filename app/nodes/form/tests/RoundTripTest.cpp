#include "FormFixtures.h"
#include "OutboundForm.h"

#include "x/handler.pb.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nodes::testing {
namespace {

namespace fs = std::filesystem;

// Each corpus file is a stored node. Where opening and saving it normalises something (a
// single port, old window fields, zero values that read as defaults), the saved node is
// written beside it as <name>.expected.textproto.
constexpr const char* kExpectedSuffix = ".expected.textproto";

std::vector<std::string> corpusNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(NODE_FORM_CORPUS_DIR)) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(kExpectedSuffix) || !file.ends_with(".textproto")) continue;
        names.push_back(file.substr(0, file.size() - std::string(".textproto").size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Corpus : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const fs::path dir(NODE_FORM_CORPUS_DIR);
        ASSERT_TRUE(parseText(readFile(dir / (GetParam() + ".textproto")), m_stored));
        const fs::path expected = dir / (GetParam() + kExpectedSuffix);
        if (fs::exists(expected)) ASSERT_TRUE(parseText(readFile(expected), m_expected));
        else m_expected = m_stored;
    }

    // Opens the stored node, lets `edit` change the form, validates and saves.
    template <typename Edit>
    x::OutboundHandlerConfig save(Edit edit) {
        OutboundForm form(m_stored);
        edit(form);
        const FieldErrors errors = form.validate(english());
        EXPECT_TRUE(errors.isEmpty()) << messagesOf(errors).keys().join(QLatin1Char(',')).toStdString();
        return form.buildOutboundConfig();
    }

    x::OutboundHandlerConfig m_stored;
    x::OutboundHandlerConfig m_expected;
};

TEST_P(Corpus, SavedUnchangedIsTheStoredNode) {
    EXPECT_TRUE(sameMessage(m_expected, save([](OutboundForm&) {})));
}

TEST_P(Corpus, RenamingChangesOnlyTheTag) {
    x::OutboundHandlerConfig unchanged = save([](OutboundForm&) {});
    unchanged.set_tag("renamed node");
    EXPECT_TRUE(sameMessage(unchanged, save([](OutboundForm& form) { form.setName(QStringLiteral("renamed node")); })));
}

INSTANTIATE_TEST_SUITE_P(Stored, Corpus, ::testing::ValuesIn(corpusNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace nodes::testing
