/*
 * Lays out the rows of the split HTTP transport: host, path, headers, number ranges and the xmux
 * group. A form that is not itself a download part also gets the mode rows and, where present, the
 * download settings, which build the transport rows again for a form of their own. Text edits go
 * straight into the model and leave the rows alone. Actions that change which rows exist alter the
 * model first and then rebuild, since the rebuild reads everything from it.
 */
#include "FieldRows.h"
#include "FormPartViews.h"

#include "DownloadSettingsForm.h"
#include "HeadersTransportForm.h"
#include "RangeField.h"
#include "SplitHttpTransportForm.h"

#include <memory>

namespace nodes {
namespace {

// Names are unique here: a row follows its entry through renames by the name it has now.
void buildHeaderMap(const FieldRows& rows, HeadersTransportForm& headers) {
    // add takes no arguments: the key and value fields at the end of this function have already
    // stored their text in the model through setKeyEntry and setValueEntry.
    rows.title(QStringLiteral("headers"), QStringLiteral("Headers"), [&headers, rows] {
        headers.add();
        rows.rebuild();
    });
    // The row number serves only to give the fields distinct keys, such as headers.2.name for the
    // third header. It shifts when an earlier header is removed, so the callbacks go by name
    // instead.
    qsizetype row = 0;
    for (auto it = headers.headers().cbegin(); it != headers.headers().cend(); ++it, ++row) {
        const FieldRows line = rows.sideBySide();
        const QString key = QStringLiteral("headers.%1.").arg(row);
        // Shared by the three callbacks of this row. After A is renamed to B, editing the value or
        // removing the row acts on B; with a separate copy in each callback they would still look
        // for A.
        auto current = std::make_shared<QString>(it.key());
        line.text(key + QStringLiteral("name"), QStringLiteral("Name"), it.key(), [&headers, current](const QString& t) {
            // rename needs the old name, so current changes only after it. There is no rebuild
            // here, as it would replace the field while the user is typing in it.
            headers.rename(*current, t);
            *current = t;
        });
        line.text(key + QStringLiteral("value"), QStringLiteral("Value"), it.value(),
                  [&headers, current](const QString& t) { headers.setValue(*current, t); });
        line.removeButton(key + QStringLiteral("remove"), [&headers, current, rows] {
            headers.remove(*current);
            rows.rebuild();
        });
    }
    const FieldRows entry = rows.sideBySide();
    entry.text(QStringLiteral("headers.key"), QStringLiteral("Key"), headers.keyEntry(),
               [&headers](const QString& t) { headers.setKeyEntry(t); });
    entry.text(QStringLiteral("headers.value"), QStringLiteral("Value"), headers.valueEntry(),
               [&headers](const QString& t) { headers.setValueEntry(t); });
}

// Every range uses the same inner keys, from and to, so part(key) is what tells one range from
// another. The key is also the visible title, which is why it reads the same in both languages.
void buildRange(const FieldRows& rows, const QString& key, RangeField& range) {
    const FieldRows part = rows.part(key);
    part.title(QStringLiteral("range"), key);
    const FieldRows line = part.sideBySide();
    line.text(QStringLiteral("from"), QStringLiteral("From"), range.fromText(),
              [&range](const QString& t) { range.setFromText(t); }, numericField());
    line.text(QStringLiteral("to"), QStringLiteral("To"), range.toText(), [&range](const QString& t) { range.setToText(t); },
              numericField());
}

void buildDownloadSettings(const FieldRows& rows, DownloadSettingsForm& form) {
    const FieldRows box = rows.box(QStringLiteral("download"), QStringLiteral("Download Settings"));
    box.text(QStringLiteral("address"), QStringLiteral("Address"), form.address(),
             [&form](const QString& t) { form.setAddress(t); });
    box.text(QStringLiteral("port"), QStringLiteral("Port"), form.port(), [&form](const QString& t) { form.setPort(t); },
             numericField());
    // This function and buildSplitHttpPart call each other. The nesting ends at a form whose
    // isDownloadPart is true, because the download settings are skipped there.
    buildSplitHttpPart(box.part(QStringLiteral("xhttp")), form.xhttp());
    // The order here is the order on screen. The labels, the current index and the callback all
    // use this list, so index 2 means notSet in each of them.
    const QList<StreamSecurity> securities{StreamSecurity::tls, StreamSecurity::reality, StreamSecurity::notSet};
    QStringList labels;
    for (const auto security : securities) labels << securityLabel(security);
    box.choice(QStringLiteral("security"), QStringLiteral("Download Security"), labels, securities.indexOf(form.security()),
               [&form, box, securities](qsizetype i) {
                   // The security is set before the rebuild because the rebuild asks tls() and
                   // reality() again to decide which rows follow.
                   form.selectSecurity(securities[i]);
                   box.rebuild();
               });
    // A null pointer leaves that part's rows out.
    if (auto* tls = form.tls()) buildTlsPart(box.part(QStringLiteral("tls")), *tls);
    if (auto* reality = form.reality()) buildRealityPart(box.part(QStringLiteral("reality")), *reality);
}

void buildXmux(const FieldRows& rows, SplitHttpTransportForm& form) {
    const FieldRows heading = rows.sideBySide();
    heading.title(QStringLiteral("xmux"), QStringLiteral("Xmux"));
    // The same two words in both languages.
    heading.button(QStringLiteral("xmuxToggle"), form.isXmuxShown() ? QStringLiteral("隐藏") : QStringLiteral("显示"),
                   [&form, rows] {
                       // The button names what a click will do, so the rebuild has to renew its
                       // label along with the rows below it.
                       form.setXmuxShown(!form.isXmuxShown());
                       rows.rebuild();
                   });
    // Hiding only leaves the rows unbuilt; nothing here resets the values, which stay in the form.
    if (!form.isXmuxShown()) return;
    buildRange(rows, QStringLiteral("maxConcurrency"), form.maxConcurrency());
    buildRange(rows, QStringLiteral("maxConnections"), form.maxConnections());
    buildRange(rows, QStringLiteral("cMaxReuseTimes"), form.cMaxReuseTimes());
    buildRange(rows, QStringLiteral("hMaxRequestTimes"), form.hMaxRequestTimes());
    buildRange(rows, QStringLiteral("hMaxReusableSecs"), form.hMaxReusableSecs());
    rows.text(QStringLiteral("hKeepAlivePeriod"), QStringLiteral("hKeepAlivePeriod"), form.hKeepAlivePeriod(),
              [&form](const QString& t) { form.setHKeepAlivePeriod(t); }, numericField());
}

} // namespace

void buildSplitHttpPart(const FieldRows& rows, SplitHttpTransportForm& form) {
    rows.text(QStringLiteral("host"), QStringLiteral("Host"), form.host(), [&form](const QString& t) { form.setHost(t); });
    rows.text(QStringLiteral("path"), QStringLiteral("Path"), form.path(), [&form](const QString& t) { form.setPath(t); });
    buildHeaderMap(rows, form.headers());
    buildRange(rows, QStringLiteral("xPaddingBytes"), form.xPaddingBytes());
    if (!form.isDownloadPart()) {
        const QStringList modes = form.modeChoices();
        rows.choice(QStringLiteral("mode"), QStringLiteral("Mode"), modes, modes.indexOf(form.mode()),
                    [&form, rows, modes](qsizetype i) {
                        // The post ranges, the gRPC header switch and the download settings are
                        // decided by what the form answers after the mode has changed, so the
                        // selection comes first and the rebuild second.
                        form.selectMode(modes[i]);
                        rows.rebuild();
                    });
        if (form.showsPostRanges()) {
            buildRange(rows, QStringLiteral("scMaxEachPostBytes"), form.scMaxEachPostBytes());
            buildRange(rows, QStringLiteral("scMinPostsIntervalMs"), form.scMinPostsIntervalMs());
        }
        if (form.showsNoGrpcHeader()) {
            rows.toggle(QStringLiteral("noGRPCHeader"), QStringLiteral("noGRPCHeader"), form.hasNoGrpcHeader(),
                        [&form](bool on) { form.setNoGrpcHeader(on); });
        }
        if (auto* download = form.downloadSettings()) buildDownloadSettings(rows, *download);
    }
    // Outside the condition above, so the download settings get an xmux group too, with its shown
    // state and values read from their own form.
    buildXmux(rows, form);
}

} // namespace nodes
