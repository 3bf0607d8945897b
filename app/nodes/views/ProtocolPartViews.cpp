/*
 * Lays out the rows for each protocol's part of the node form. Each build function reads the
 * current values from its form model once, while the rows are made, and gives each row a callback
 * that writes the edit straight back. For choices over a protobuf enumeration, one sorted list of
 * numbers serves the labels, the current index and the way back from a picked index to a value.
 * The callbacks hold the form by reference, so it must outlive the rows.
 */
#include "FieldRows.h"
#include "FormPartViews.h"

#include "Hysteria2Form.h"
#include "ShadowsocksForm.h"
#include "SocksForm.h"
#include "TrojanForm.h"
#include "VlessForm.h"
#include "VmessForm.h"

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <vector>

namespace nodes {
namespace {

// Every value of the enumeration in number order, shown by its value name.
std::vector<int> valuesOf(const google::protobuf::EnumDescriptor& type) {
    // A descriptor lists values in the order they are declared, which need not be number order,
    // hence the sort. The position in this list is what a choice row reports back.
    std::vector<int> numbers;
    for (int i = 0; i < type.value_count(); ++i) numbers.push_back(type.value(i)->number());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The names line up with the numbers index by index. FindValueByNumber returns null for a number
// the type does not declare, so the numbers must come from valuesOf on the same type.
QStringList namesOf(const google::protobuf::EnumDescriptor& type, const std::vector<int>& numbers) {
    QStringList names;
    for (const int number : numbers) names << QString::fromStdString(type.FindValueByNumber(number)->name());
    return names;
}

// With numbers {0, 2, 5}, 5 gives 1 and 3 gives -1, the same "not in the list" mark that
// QStringList::indexOf gives for the flow row.
qsizetype indexIn(const std::vector<int>& numbers, int number) {
    const auto it = std::find(numbers.begin(), numbers.end(), number);
    return it == numbers.end() ? -1 : it - numbers.begin();
}

// What the VMess security choices read as, in number order of the enumeration.
QString securityLabel(int number, const settings::AppLocalizations& texts) {
    switch (static_cast<x::proxy::SecurityType>(number)) {
    case x::proxy::SecurityType_UNKNOWN: return texts.text(QStringLiteral("未知"), QStringLiteral("Unknown"));
    case x::proxy::SecurityType_LEGACY: return texts.text(QStringLiteral("旧版"), QStringLiteral("Legacy"));
    case x::proxy::SecurityType_AUTO: return texts.text(QStringLiteral("自动"), QStringLiteral("Auto"));
    case x::proxy::SecurityType_AES128_GCM: return QStringLiteral("AES-128-GCM");
    case x::proxy::SecurityType_CHACHA20_POLY1305: return QStringLiteral("ChaCha20-Poly1305");
    case x::proxy::SecurityType_NONE: return texts.text(QStringLiteral("无"), QStringLiteral("None"));
    case x::proxy::SecurityType_ZERO: return texts.text(QStringLiteral("零"), QStringLiteral("Zero"));
    default: break;
    }
    // A number without a case above still gets a label, its digits, so the labels stay as long as
    // the list of numbers and an index means the same in both.
    return QString::number(number);
}

QString password(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("密码"), QStringLiteral("Password"));
}


} // namespace

void buildVmessPart(const FieldRows& rows, VmessForm& form) {
    rows.text(QStringLiteral("uuid"), QStringLiteral("UUID"), form.uuid(), [&form](const QString& t) { form.setUuid(t); });
    rows.text(QStringLiteral("alterId"), QStringLiteral("AlterId"), form.alterId(),
              [&form](const QString& t) { form.setAlterId(t); }, numericField());
    const std::vector<int> numbers = valuesOf(*x::proxy::SecurityType_descriptor());
    QStringList labels;
    for (const int number : numbers) labels << securityLabel(number, rows.texts());
    // The callback keeps its own copy of the numbers, since the local list is gone by the time the
    // user picks. What it receives is a position, not an enumeration value: with numbers {0, 2,
    // 3}, picking index 1 sets 2.
    rows.choice(QStringLiteral("security"), rows.texts().text(QStringLiteral("加密"), QStringLiteral("Security")), labels,
                indexIn(numbers, form.security()), [&form, numbers](qsizetype i) {
                    form.setSecurity(static_cast<x::proxy::SecurityType>(numbers[static_cast<std::size_t>(i)]));
                });
}

void buildTrojanPart(const FieldRows& rows, TrojanForm& form) {
    rows.text(QStringLiteral("password"), password(rows.texts()), form.password(),
              [&form](const QString& t) { form.setPassword(t); }, secretField());
}

void buildVlessPart(const FieldRows& rows, VlessForm& form) {
    rows.text(QStringLiteral("uuid"), QStringLiteral("UUID"), form.uuid(), [&form](const QString& t) { form.setUuid(t); });
    // Asked once and then used for the labels, the current index and the callback, so index i
    // names the same flow in all three even if the form later offers other choices. A current flow
    // outside the list gives index -1.
    const QStringList flows = form.flowChoices();
    rows.choice(QStringLiteral("flow"), rows.texts().text(QStringLiteral("流控"), QStringLiteral("Flow")), flows,
                flows.indexOf(form.flow()),
                [&form, flows](qsizetype i) { form.selectFlow(flows[i]); });
}

void buildShadowsocksPart(const FieldRows& rows, ShadowsocksForm& form) {
    rows.text(QStringLiteral("password"), password(rows.texts()), form.password(),
              [&form](const QString& t) { form.setPassword(t); }, secretField());
    const auto& type = *x::proxy::ShadowsocksClientConfig::CipherType_descriptor();
    const std::vector<int> numbers = valuesOf(type);
    // The labels are the value names from the descriptor, so a cipher added to the enumeration
    // appears here by itself. The VMess row instead needs a new case in securityLabel to show more
    // than a number.
    rows.choice(QStringLiteral("cipher"), rows.texts().text(QStringLiteral("加密方式"), QStringLiteral("Cipher")),
                namesOf(type, numbers),
                indexIn(numbers, form.cipher()), [&form, numbers](qsizetype i) {
                    form.setCipher(static_cast<ShadowsocksForm::Cipher>(numbers[static_cast<std::size_t>(i)]));
                });
}

void buildSocksPart(const FieldRows& rows, SocksForm& form) {
    rows.text(QStringLiteral("accountName"), rows.texts().text(QStringLiteral("用户名"), QStringLiteral("Account Name")),
              form.accountName(), [&form](const QString& t) { form.setAccountName(t); });
    rows.text(QStringLiteral("password"), password(rows.texts()), form.password(),
              [&form](const QString& t) { form.setPassword(t); }, secretField());
}

void buildHysteria2Part(const FieldRows& rows, Hysteria2Form& form) {
    using Window = Hysteria2Form::Window;
    rows.text(QStringLiteral("password"), password(rows.texts()), form.password(),
              [&form](const QString& t) { form.setPassword(t); }, secretField());
    // The four window rows differ only in key, labels and the window they edit; another window
    // needs just one more entry here.
    const struct {
        Window window;
        const char* key;
        const char* zh;
        const char* en;
    } windows[] = {
        {Window::initialStream, "initialStreamReceiveWindow", "初始流接收窗口", "Initial Stream Receive Window"},
        {Window::maxStream, "maxStreamReceiveWindow", "最大流接收窗口", "Max Stream Receive Window"},
        {Window::initialConnection, "initialConnectionReceiveWindow", "初始连接接收窗口", "Initial Connection Receive Window"},
        {Window::maxConnection, "maxConnectionReceiveWindow", "最大连接接收窗口", "Max Connection Receive Window"},
    };
    for (const auto& field : windows) {
        // Copied out of the table for the callback: the table is a local of this function and the
        // callback runs long after it has returned.
        const Window window = field.window;
        // The keys are plain ASCII, so Latin-1 reads them exactly; the labels hold Chinese text
        // and need UTF-8.
        rows.text(QString::fromLatin1(field.key), rows.texts().text(QString::fromUtf8(field.zh), QString::fromUtf8(field.en)),
                  form.window(window),
                  [&form, window](const QString& t) { form.setWindow(window, t); }, numericField(QStringLiteral("Byte")));
    }
    rows.text(QStringLiteral("maxIdleTimeout"), QStringLiteral("Max Idle Timeout"), form.maxIdleTimeout(),
              [&form](const QString& t) { form.setMaxIdleTimeout(t); }, numericField(QStringLiteral("s")));
    rows.text(QStringLiteral("keepAlivePeriod"), QStringLiteral("Keep Alive Period"), form.keepAlivePeriod(),
              [&form](const QString& t) { form.setKeepAlivePeriod(t); }, numericField(QStringLiteral("s")));
    // Tx and Rx are added through the object returned here so that they share a line; the fields
    // after them go through rows again.
    FieldRows bandwidth = rows.sideBySide();
    bandwidth.text(QStringLiteral("tx"), QStringLiteral("Tx"), form.tx(), [&form](const QString& t) { form.setTx(t); },
                   numericField(QStringLiteral("MB")));
    bandwidth.text(QStringLiteral("rx"), QStringLiteral("Rx"), form.rx(), [&form](const QString& t) { form.setRx(t); },
                   numericField(QStringLiteral("MB")));
    rows.text(QStringLiteral("salamanderPassword"), rows.texts().text(QStringLiteral("Salamander 密码"), QStringLiteral("Salamander Password")), form.salamanderPassword(),
              [&form](const QString& t) { form.setSalamanderPassword(t); }, secretField());
    // The TLS settings are built without a condition here, as the form returns them by reference.
    // In the download settings of split HTTP the same rows appear only when the form has them.
    buildTlsPart(rows.part(QStringLiteral("tls")), form.tls());
    rows.toggle(QStringLiteral("disablePathMtuDiscovery"), QStringLiteral("Disable Path MTU Discovery"),
                form.disablesPathMtuDiscovery(), [&form](bool on) { form.setDisablePathMtuDiscovery(on); });
    rows.toggle(QStringLiteral("fastOpen"), QStringLiteral("Fast Open"), form.isFastOpen(),
                [&form](bool on) { form.setFastOpen(on); });
}

} // namespace nodes
