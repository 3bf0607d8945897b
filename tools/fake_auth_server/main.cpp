// Serves the fake auth back end on 127.0.0.1 until interrupted:
//   fake_auth_server_run [--port N] [--key K] [--write-deployment FILE]
// It prints its address and every one-time code it sends (never a token). With
// --write-deployment it writes a deployment file for OMBRIX_DEPLOYMENT_FILE.
#include "FakeAuthServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0: any free one).", "port", "54321");
    const QCommandLineOption keyOption("key", "The public key the server accepts.", "key",
                                       "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.demo-signature");
    const QCommandLineOption deploymentOption("write-deployment", "Write a deployment file naming this server.", "file");
    parser.addOptions({portOption, keyOption, deploymentOption});
    parser.process(app);

    account::testing::FakeAuthServer server(parser.value(keyOption), static_cast<quint16>(parser.value(portOption).toUInt()));
    server.setOnCode([](const QString& email, const QString& code) {
        std::printf("code for %s: %s\n", qPrintable(email), qPrintable(code));
        std::fflush(stdout);
    });
    if (parser.isSet(deploymentOption)) {
        QFile file(parser.value(deploymentOption));
        const QJsonObject backend{{"url", server.baseUrl()}, {"publicKey", server.publicKey()}};
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(QJsonObject{{"backend", backend}}).toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    std::printf("fake auth back end at %s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
