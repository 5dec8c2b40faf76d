/*
 * Shows the tray's files as a row of capsule chips, each with a state mark, a name, a percentage
 * while sending and a remove button. The tray owns the data: its itemsChanged signal runs sync,
 * which matches chips to items by id, keeps those still present, makes new ones and drops the
 * rest. A press on remove goes the other way, from chip to strip to tray, and the chip goes only
 * when a sync no longer finds its item.
 */
#include "App/Session/AttachmentStrip.h"

#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ToolTip.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int kChipHeight = 26;
constexpr int kPad = 8;
constexpr int kGap = 6;
constexpr int kMark = 12;
constexpr int kRemove = 14;
// Serves twice: the widest a name is drawn before it is elided, and the length of a full progress
// bar.
constexpr double kNameWidth = 180;

QFont nameFont()
{
    return Theme::font(Theme::captionSize);
}

QFont percentFont()
{
    return Theme::font(Theme::caption2Size);
}

} // namespace

AttachmentChip::AttachmentChip(const AttachmentTray::Item& item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_remove(new SymbolButton(symbolGlyph(u"xmark"), u"Убрать"_s, kRemove, this))
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(u"attachmentChip"_s);
    m_remove->setObjectName(u"attachmentRemove"_s);
    m_remove->setGlyph(symbolGlyph(u"xmark"), 9, true);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeClicked(m_item.id); });
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toDouble();
        // Only the mark's column is repainted on each step, one pixel wider for the softened edge.
        update(QRect(kPad, 0, kMark + 1, height()));
    });
    refresh();
}

void AttachmentChip::setItem(const AttachmentTray::Item& item)
{
    if (item == m_item)
        return;
    m_item = item;
    refresh();
}

void AttachmentChip::refresh()
{
    // The path is the console's text: shown as written, never read as markup.
    setToolTip(plainToolTip(tipFor(m_item)));
    setAccessibleName(m_item.name);
    // Starting an animation that already runs does nothing, so a progress step does not throw the
    // arc back to 0.
    if (m_item.uploading())
        m_spin->start();
    else
        m_spin->stop();
    updateGeometry();
    resize(sizeHint());
    update();
}

QString AttachmentChip::tipFor(const AttachmentTray::Item& item)
{
    if (item.failed)
        return u"Не дошёл — уберите и попробуйте снова"_s;
    if (item.path)
        return *item.path;
    return u"Отправляю…"_s;
}

QString AttachmentChip::percentFor(const AttachmentTray::Item& item)
{
    if (!item.uploading())
        return {};
    // Truncated, so 0.999 shows 99% and 100% appears only once the progress reaches 1.
    return QString::number(int(std::trunc(item.progress * 100))) + u'%';
}

double AttachmentChip::barWidthFor(const AttachmentTray::Item& item)
{
    // Half sent gives 90; a share below about 1% is held at 2 so that the bar can be seen.
    return std::max(item.progress * kNameWidth, 2.0);
}

QString AttachmentChip::shownName() const
{
    return QFontMetricsF(nameFont()).elidedText(m_item.name, Qt::ElideRight, kNameWidth);
}

QString AttachmentChip::percentText() const
{
    return percentFor(m_item);
}

double AttachmentChip::barWidth() const
{
    return barWidthFor(m_item);
}

QSize AttachmentChip::sizeHint() const
{
    double width = kPad + kMark + kGap + std::ceil(QFontMetricsF(nameFont()).horizontalAdvance(shownName())) + kGap;
    const QString percent = percentText();
    // Room for "100%" is held whatever the figure, so the chip keeps its width while the digits
    // grow from one to three.
    if (!percent.isEmpty())
        width += std::ceil(QFontMetricsF(percentFont()).horizontalAdvance(u"100%"_s)) + kGap;
    width += kRemove + kPad;
    return {int(width), kChipHeight};
}

void AttachmentChip::resizeEvent(QResizeEvent*)
{
    m_remove->move(width() - kPad - kRemove, (height() - kRemove) / 2);
}

void AttachmentChip::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, m_item.failed ? withOpacity(t.danger, 0.15) : t.surface);

    // The state mark.
    const QRectF mark(kPad, (height() - kMark) / 2.0, kMark, kMark);
    if (m_item.failed || m_item.path) {
        p.setFont(symbolFont(Theme::caption2Size + 1));
        p.setPen(m_item.failed ? t.danger : t.accentInk);
        p.drawText(mark, Qt::AlignCenter,
                   m_item.failed ? symbolGlyph(u"exclamationmark.triangle.fill") : symbolGlyph(u"paperclip"));
    } else {
        QPen pen(t.secondary, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Arc angles are in sixteenths of a degree and grow counterclockwise, so the minus turns
        // it clockwise; 270 * 16 draws three quarters of the circle. The rectangle is drawn in by
        // 1.5 so the 1.6 pen stays inside the mark.
        p.drawArc(mark.adjusted(1.5, 1.5, -1.5, -1.5), int(-m_angle * 16), 270 * 16);
    }

    double x = mark.right() + kGap;
    p.setFont(nameFont());
    p.setPen(t.primary);
    const QString name = shownName();
    // Must be worked out as in sizeHint, or the percentage would run into the remove button.
    const double nameWidth = std::ceil(QFontMetricsF(nameFont()).horizontalAdvance(name));
    p.drawText(QRectF(x, 0, nameWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += nameWidth + kGap;

    const QString percent = percentText();
    if (!percent.isEmpty()) {
        p.setFont(percentFont());
        p.setPen(t.secondary);
        p.drawText(QRectF(x, 0, width() - x - kRemove - kPad, height()), Qt::AlignLeft | Qt::AlignVCenter, percent);
        // The share sent, along the bottom-leading edge.
        QPainterPath bar;
        // Capped at the chip, since a short name can make it narrower than the bar's full 180.
        bar.addRoundedRect(QRectF(0, height() - 2, std::min(barWidth(), double(width())), 2), 1, 1);
        p.fillPath(bar, withOpacity(t.accentInk, 0.8));
    }
}

AttachmentStrip::AttachmentStrip(AttachmentTray* tray, QWidget* parent)
    : QScrollArea(parent)
    , m_tray(tray)
    , m_row(new QWidget)
    , m_layout(new QHBoxLayout(m_row))
{
    setObjectName(u"attachmentStrip"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row takes the viewport's width, and the stretch added below takes up the spare room,
    // keeping the chips at the leading side.
    setWidgetResizable(true);
    setFixedHeight(30);
    // The box's own fill shows through.
    for (QWidget* w : {static_cast<QWidget*>(this), viewport(), m_row}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, Qt::transparent);
        palette.setColor(QPalette::Base, Qt::transparent);
        w->setPalette(palette);
        w->setAutoFillBackground(false);
    }
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
    setWidget(m_row);
    connect(tray, &AttachmentTray::itemsChanged, this, &AttachmentStrip::sync);
    sync();
}

QList<AttachmentChip*> AttachmentStrip::chips() const
{
    QList<AttachmentChip*> out;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto* chip = qobject_cast<AttachmentChip*>(m_layout->itemAt(i)->widget()))
            out.append(chip);
    return out;
}

void AttachmentStrip::sync()
{
    if (!m_tray)
        return;
    QList<AttachmentChip*> old = chips();
    QHash<QUuid, AttachmentChip*> byId;
    // Every chip leaves the layout but stays a child of the row, so putting them back one by one
    // gives the tray's order.
    for (AttachmentChip* chip : old) {
        byId.insert(chip->item().id, chip);
        m_layout->removeWidget(chip);
    }
    int at = 0;
    for (const AttachmentTray::Item& item : m_tray->items()) {
        // take also removes the entry, so what is left in byId at the end has no item: with chips
        // a, b, c and items a, c, d, the chips a and c are reused, d is made and b is left over.
        AttachmentChip* chip = byId.take(item.id);
        if (chip) {
            chip->setItem(item);
        } else {
            chip = new AttachmentChip(item, m_row);
            connect(chip, &AttachmentChip::removeClicked, this, [this](QUuid id) {
                if (m_tray)
                    m_tray->remove(id);
            });
        }
        m_layout->insertWidget(at++, chip);
        chip->show();
    }
    // Later: the chip may be the one whose remove button is being pressed.
    for (AttachmentChip* gone : std::as_const(byId)) {
        // Hidden at once, as deleteLater only acts when control is back in the event loop and the
        // chip would stay visible till then.
        gone->hide();
        gone->deleteLater();
    }
}

} // namespace zuvex
