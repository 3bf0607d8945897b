#include "OutboundFormView.h"
#include "ViewFixtures.h"

#include "OutboundForm.h"

#include "x/handler.pb.h"

#include <QAbstractButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nodes::testing {
namespace {

namespace fs = std::filesystem;

// The form model's corpus of stored nodes; <name>.expected.textproto, where present, is what
// opening and saving the node normalises it to.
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

// Shows every Xmux section, the download settings' own included, so their fields are on screen.
void showEveryXmux(const QWidget& view) {
    for (int round = 0; round < 3; ++round) {
        for (auto* toggle : view.findChildren<QAbstractButton*>()) {
            if (toggle->objectName().endsWith(QStringLiteral("xmuxToggle")) && toggle->text() == QStringLiteral("显示")) {
                QTest::mouseClick(toggle, Qt::LeftButton);
                break;  // the rows are made again: look anew
            }
        }
    }
}

class WidgetCorpus : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const fs::path dir(NODE_FORM_CORPUS_DIR);
        ASSERT_TRUE(parseText(readFile(dir / (GetParam() + ".textproto")), m_stored));
        const fs::path expected = dir / (GetParam() + kExpectedSuffix);
        if (fs::exists(expected)) ASSERT_TRUE(parseText(readFile(expected), m_expected));
        else m_expected = m_stored;
    }

    // Opens the stored node on screen, lets every control give its value back, then saves as the
    // hosts do: validate through the view, then build.
    x::OutboundHandlerConfig saveThroughWidgets(const QString& rename = {}) {
        OutboundForm form(m_stored);
        OutboundFormView view(form, english());
        showEveryXmux(view);
        retypeEveryField(view);
        if (!rename.isEmpty()) typeInto(view, QStringLiteral("name"), rename);
        EXPECT_TRUE(view.validate()) << shownMessages(view).toStdString();
        return form.buildOutboundConfig();
    }

    x::OutboundHandlerConfig m_stored;
    x::OutboundHandlerConfig m_expected;
};

TEST_P(WidgetCorpus, SavedUnchangedOnScreenIsTheStoredNode) {
    EXPECT_TRUE(sameMessage(m_expected, saveThroughWidgets()));
}

TEST_P(WidgetCorpus, RenamingOnScreenChangesOnlyTheTag) {
    x::OutboundHandlerConfig renamed = saveThroughWidgets();
    renamed.set_tag("renamed node");
    EXPECT_TRUE(sameMessage(renamed, saveThroughWidgets(QStringLiteral("renamed node"))));
}

INSTANTIATE_TEST_SUITE_P(Stored, WidgetCorpus, ::testing::ValuesIn(corpusNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace nodes::testing
