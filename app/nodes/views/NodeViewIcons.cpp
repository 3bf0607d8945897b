#include "NodeViewIcons.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

// A static library's resources are linked in only when something refers to them; the macro
// declares a global function, so it stands outside every namespace.
static void ensureNodeViewIcons() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(node_view_icons);
        return true;
    }();
    (void)loaded;
}

namespace nodes {
namespace {

// Reads and draws the picture at the first paint, then keeps it.
class ColouredIcon final : public QIconEngine {
public:
    ColouredIcon(QString name, QColor color) : m_name(std::move(name)), m_color(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        renderer().render(painter, QRectF(rect));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Qt asks for an empty size where a small button leaves its icon no room.
        if (size.isEmpty()) return QPixmap();
        if (m_picture.size() != size) {
            m_picture = QPixmap(size);
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        return m_picture;
    }

    QIconEngine* clone() const override { return std::make_unique<ColouredIcon>(m_name, m_color).release(); }

private:
    QSvgRenderer& renderer() {
        if (!m_renderer) {
            ensureNodeViewIcons();
            QFile file(QStringLiteral(":/nodes/icons/%1.svg").arg(m_name));
            QByteArray svg;
            if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
            svg.replace("#000000", m_color.name().toLatin1());
            m_renderer = std::make_unique<QSvgRenderer>(svg);
        }
        return *m_renderer;
    }

    QString m_name;
    QColor m_color;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QPixmap m_picture;
};

} // namespace

QIcon nodeViewIcon(const QString& name, const QColor& color) {
    return QIcon(std::make_unique<ColouredIcon>(name, color).release());  // the icon owns its engine
}

IconView::IconView(QIcon icon, int size, QWidget* parent) : QWidget(parent), m_icon(std::move(icon)), m_size(size) {
    setFixedSize(size, size);
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_icon.paint(&painter, rect());
}

IconLabel::IconLabel(QIcon icon, QString text, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_text(std::move(text)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize IconLabel::sizeHint() const {
    return {kIconSize + kGap + fontMetrics().horizontalAdvance(m_text), std::max(kIconSize, fontMetrics().height())};
}

void IconLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_icon.paint(&painter, QRect(0, (height() - kIconSize) / 2, kIconSize, kIconSize));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(kIconSize + kGap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     m_text);
}

} // namespace nodes
