/*
 * Gathers the texts a widget tree shows, each with the place it was found, and judges whether a
 * text holds Chinese characters or words foreign to a Chinese interface. collectTexts walks the
 * tree and yields plain text, which hasCjk and foreignWords can then examine. What a user types
 * into an input is left out, as it is no text of the program.
 */
#include "ShownTexts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace host {

// Words that foreignWords lets pass in either mode. The match is exact and heeds case, which is
// why both "SOCKS" and "Socks" are listed.
const QSet<QString>& technicalWords() {
    static const QSet<QString> words = {
        "Ombrix", "DNS", "IP", "IPv4", "IPv6", "TUN", "HTTP", "HTTPS", "SOCKS", "SOCKS5", "VPN", "TCP", "UDP",
        "GeoSite", "GeoIP", "GFW", "CN", "CF", "UUID", "TLS", "XTLS", "SNI", "ALPN", "uTLS", "Reality", "VMess",
        "VLESS", "Trojan", "Shadowsocks", "Hysteria", "Hysteria2", "gRPC", "WebSocket", "KCP", "mKCP", "QUIC",
        "HTTPUpgrade", "SplitHTTP", "XHTTP", "SSH", "URL", "ID", "AlterId", "MPL", "Google", "Microsoft",
        "Telegram", "Email", "AAAA", "Fake", "PEM", "DER", "CA", "MTU", "LAN", "QR", "Windows", "Linux",
        "MB", "KB", "GB", "ms", "Mbps", "Xray", "Qt", "API", "JSON", "Apple", "Socks", "RAW", "Mux", "AES", "GCM",
        // The SOCKS protocol's own term for the address a UDP association answers on.
        "Associate", "BND", "ADDR",
        // The system's names that messages about the TUN start and its guard give.
        "root", "CAP_NET_ADMIN", "cgroup", "nftables", "GNOME", "KWallet",
    };
    return words;
}

// Markup is stripped so that tag names are not later taken for words: "<b>Node</b>" becomes
// "Node".
QString plainText(const QString& text) {
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Runs from the outermost parent down to the object, using the class name where no object name is
// set, so a finding can be traced to its widget.
QString pathOf(const QObject* object) {
    QStringList names;
    for (const QObject* o = object; o; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return names.join(u'/');
}

void collectTexts(QWidget& top, std::vector<SeenText>& out) {
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    // findChildren returns descendants alone, so the top widget is added by hand.
    widgets.prepend(&top);
    const auto add = [&](const QString& text, const QObject* where) {
        if (!text.trimmed().isEmpty()) out.push_back({plainText(text), pathOf(where)});
    };
    add(top.windowTitle(), &top);
    for (QWidget* w : widgets) {
        if (!w->isVisible()) continue;
        add(w->toolTip(), w);
        // Input fields give their placeholder and leave the loop here; the general "text" property
        // at the end would otherwise report the line's typed content.
        if (qobject_cast<QLineEdit*>(w)) {
            add(static_cast<QLineEdit*>(w)->placeholderText(), w);
            continue;
        }
        if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            add(edit->placeholderText(), w);
            continue;
        }
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
            add(edit->placeholderText(), w);
            continue;
        }
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            add(box->placeholderText(), w);
            // Reads the entries from the box itself, so the list need not be open for them to be
            // seen.
            for (int i = 0; i < box->count(); ++i) add(box->itemText(i), w);
            continue;
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i), w);
            continue;
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) add(box->title(), w);
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* action : menu->actions()) add(action->text(), w);
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel& model = *view->model();
            for (int c = 0; c < model.columnCount(); ++c) add(model.headerData(c, Qt::Horizontal).toString(), w);
            // Rows are read up to the first hundred, which bounds the work on long lists, and
            // without a parent index, so children in a tree model are not visited.
            for (int r = 0; r < std::min(model.rowCount(), 100); ++r)
                for (int c = 0; c < model.columnCount(); ++c) add(model.index(r, c).data().toString(), w);
        }
        // Labels, buttons and the kit's own widgets with a text property.
        const QVariant text = w->property("text");
        if (text.typeId() == QMetaType::QString) add(text.toString(), w);
    }
}

// Covers ideographs, CJK punctuation and full-width forms, so a text with no more than "，" in it
// counts too. Japanese kana lie between the ranges and do not match.
bool hasCjk(const QString& text) {
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(cjk);
}

// Addresses, paths and commands are cut out first, since their parts would look like foreign
// words. What is left is split at anything but ASCII letters, digits and underscores, each word
// beginning with a letter: "5GB" gives "GB", which is a known term.
QStringList foreignWords(const QString& text, bool strict) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9_]*"));
    static const QRegularExpression address(QStringLiteral("(https?://|[A-Za-z0-9.]+@)[^\\s：]*"));
    // A path (alone or after a colon), and a command to type (up to the Chinese punctuation that
    // ends it).
    static const QRegularExpression typed(QStringLiteral("(^|\\s|：)/[^\\s，。；：]*|(sudo|systemd-run) [^，。；]*"));
    QString rest = text;
    rest.remove(address);
    rest.remove(typed);
    QStringList out;
    for (auto it = word.globalMatch(rest); it.hasNext();) {
        const QString w = it.next().captured();
        if (technicalWords().contains(w)) continue;
        // Outside strict mode single letters, all-lowercase words and those with a digit or
        // underscore pass as well. "Node" is reported in both modes, "node" and "Node2" in strict
        // mode alone.
        if (!strict && (w.size() < 2 || w == w.toLower() || w.contains(QRegularExpression(QStringLiteral("[0-9_]")))))
            continue;
        out << w;
    }
    return out;
}

} // namespace host
