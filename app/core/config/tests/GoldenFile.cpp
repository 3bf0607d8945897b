#include "GoldenFile.h"

#include <QFile>

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <memory>

namespace core::testing {

namespace {

QString goldenPath(const QString& name) {
    return QStringLiteral(CONFIG_GOLDEN_DIR "/") + name + QStringLiteral(".txtpb");
}

} // namespace

std::string goldenText(const google::protobuf::Message& message, const QString& supportDir) {
    google::protobuf::TextFormat::Printer printer;
    printer.SetUseUtf8StringEscaping(true);
    printer.SetExpandAny(true);
    std::string text;
    printer.PrintToString(message, &text);
    return QString::fromStdString(text).replace(supportDir, QStringLiteral("<support>")).toStdString();
}

::testing::AssertionResult matchesGolden(const google::protobuf::Message& message, const QString& supportDir,
                                         const QString& name) {
    const std::string actualText = goldenText(message, supportDir);
    QFile file(goldenPath(name));
    if (qEnvironmentVariableIntValue("CONFIG_UPDATE_GOLDENS") == 1) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << file.fileName().toStdString();
        file.write(actualText.data(), static_cast<qint64>(actualText.size()));
        // A run that rewrites the goldens checks nothing, so it must not pass.
        return ::testing::AssertionFailure() << "rewrote " << file.fileName().toStdString()
                                             << " (CONFIG_UPDATE_GOLDENS=1); review the change and run again without it";
    }
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "missing golden " << file.fileName().toStdString();

    std::unique_ptr<google::protobuf::Message> expected(message.New());
    std::unique_ptr<google::protobuf::Message> actual(message.New());
    if (!google::protobuf::TextFormat::ParseFromString(file.readAll().toStdString(), expected.get()))
        return ::testing::AssertionFailure() << "golden " << name.toStdString() << " does not parse";
    if (!google::protobuf::TextFormat::ParseFromString(actualText, actual.get()))
        return ::testing::AssertionFailure() << "built message does not parse back";

    google::protobuf::util::MessageDifferencer differencer;
    std::string differences;
    differencer.ReportDifferencesToString(&differences);
    if (differencer.Compare(*expected, *actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from golden " << name.toStdString() << " (expected -> built):\n"
                                         << differences;
}

} // namespace core::testing
