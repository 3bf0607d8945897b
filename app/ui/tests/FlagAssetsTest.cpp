#include "Assets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ui {
namespace {

// Each rejected code has a file of its name, so the rule refuses it, not a missing file.
TEST(FlagAssetPath, OnlyTwoAsciiLettersNamingAnExistingPictureInEitherCase) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir("flags"));
    const QString folder = root.filePath("flags");
    for (const QString name : {"cn", "jp", "usa", "..", "çn", "中国", "c"}) {
        QFile file(folder + "/" + name + ".svg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    struct Case {
        const char* name;
        QString code;
        QString file;  // empty: no flag
    };
    const Case cases[] = {
        {"lower_case", "cn", "cn"}, {"upper_case", "JP", "jp"}, {"missing", "DE", ""},  {"empty", "", ""},
        {"three_letters", "USA", ""}, {"one_letter", "C", ""},  {"dots", "..", ""},     {"path", "../x", ""},
        {"non_ascii_letter", "ÇN", ""}, {"cjk", "中国", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flagAssetPath(c.code, folder), c.file.isEmpty() ? QString() : folder + "/" + c.file + ".svg");
    }
}

// The bundled set has a flag for country codes in either case, and none for codes outside it.
TEST(FlagPixmap, CountryCodesHaveTheirFlagAndOthersNone) {
    for (const char* code : {"CN", "us", "JP", "de", "BR", "xk"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(flagAssetPath(code), ":/assets/icons/flags/" + QString::fromLatin1(code).toLower() + ".svg");
        const QImage flag = flagPixmap(code, 24).toImage();
        ASSERT_FALSE(flag.isNull());
        // Drawn, not blank: the middle of every flag has colour.
        EXPECT_GT(flag.pixelColor(flag.width() / 2, flag.height() / 2).alpha(), 0);
    }
    EXPECT_NE(flagPixmap("cn", 24).toImage(), flagPixmap("us", 24).toImage());
    for (const char* code : {"zz", "", "eu1", "../icons/close"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(flagAssetPath(code).isEmpty());
        EXPECT_TRUE(flagPixmap(code, 24).isNull());
    }
}

} // namespace
} // namespace ui
