/*
 * Checks the URL scheme registrar against folders in a temporary directory, and its text helpers
 * directly. The first test registers a scheme over an existing mimeapps.list and reads back both
 * written files; the second goes through a table of Exec arguments and two small texts for the
 * default application.
 */
#include "linux/DesktopEntryUrlSchemeRegistrar.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace platform::linux {
namespace {

TEST(DesktopEntryUrlScheme, TheEntryHandlesTheSchemeAndBecomesTheDefault) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    {
        // The list starts with another default, an old handler for the same scheme and a further
        // section, so the test can tell a replaced line from a rewritten file. The scope closes
        // the file, and so flushes it, before the registrar runs.
        QFile existing(config + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/ombrix=old.desktop\n"
                       "\n[Added Associations]\nimage/png=viewer.desktop;\n");
    }
    DesktopEntryUrlSchemeRegistrar registrar(data, config, QStringLiteral("Ombrix"));
    // The space in the path forces the quoted form; %u and --quit must stay outside the quotes.
    registrar.registerScheme(QStringLiteral("ombrix"), QStringLiteral("/opt/my apps/ombrix"));

    QFile entry(registrar.desktopFilePath(QStringLiteral("ombrix")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("Exec=\"/opt/my apps/ombrix\" %u\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/ombrix;\n"));
    EXPECT_TRUE(text.contains("NoDisplay=true\n"));
    EXPECT_TRUE(text.contains("Actions=quit;\n\n[Desktop Action quit]\nName=Quit\nName[zh_CN]=退出\n"
                              "Exec=\"/opt/my apps/ombrix\" --quit\n"))
        << text.toStdString();

    QFile mime(registrar.mimeAppsPath());
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    // Compared as a whole: only the old handler's value changes, in its place, and the other
    // entries, their order and the blank line stay.
    EXPECT_EQ(mime.readAll(), QByteArray("[Default Applications]\ntext/html=firefox.desktop\n"
                                         "x-scheme-handler/ombrix=ombrix-url-handler.desktop\n\n"
                                         "[Added Associations]\nimage/png=viewer.desktop;\n"));
}

// Two layers add up in the quoted cases: a quote, backtick, dollar or backslash first gets a
// backslash, then each backslash is doubled for the file. One backslash in the argument thus ends
// as four. A percent sign is doubled with or without quotes, so "/100%" becomes "/100%%" and stays
// unquoted.
TEST(DesktopEntryUrlScheme, ExecArgumentsEscapeWhatTheFormatReserves) {
    // Written as the file holds them: the quoted form's escapes are escaped once more.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/ombrix", "/usr/bin/ombrix"},
        {"/home/u/.local/opt/Ombrix-2.1_x86+64@a=b,c/ombrix", "/home/u/.local/opt/Ombrix-2.1_x86+64@a=b,c/ombrix"},
        {"/100%", "/100%%"},
        {"/opt/my apps/ombrix", R"("/opt/my apps/ombrix")"},
        {"/a\tb", "\"/a\tb\""},
        {"/a\"b`c$d", R"("/a\\"b\\`c\\$d")"},
        {"/back\\slash", R"("/back\\\\slash")"},
        {"/it's", R"("/it's")"},
        {"~/o", R"("~/o")"},
        {"/a<b>c|d&e;f", R"("/a<b>c|d&e;f")"},
        {"/a*b?c#d(e)", R"x("/a*b?c#d(e)")x"},
        {"/50% off", R"("/50%% off")"},
        {"", R"("")"},
    };
    for (const auto& [argument, written] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(desktopExecArgument(QString::fromUtf8(argument)), QString::fromUtf8(written));
    }
    // A tab only forces quotes, but a line break is refused.
    EXPECT_THROW(desktopExecArgument(QStringLiteral("/a\nb")), engine::AppError);
    // An empty text gets the section without a leading blank line; a text with another section
    // gets a blank line before the new one.
    EXPECT_EQ(withDefaultApplication(QString(), QStringLiteral("k"), QStringLiteral("v")),
              QStringLiteral("[Default Applications]\nk=v\n"));
    EXPECT_EQ(withDefaultApplication(QStringLiteral("[Other]\na=b\n"), QStringLiteral("k"), QStringLiteral("v")),
              QStringLiteral("[Other]\na=b\n\n[Default Applications]\nk=v\n"));
}

} // namespace
} // namespace platform::linux
