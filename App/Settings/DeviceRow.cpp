/*
 * Builds one row for a paired device: labels and a button are child widgets, while the card and
 * the device's symbol are painted beneath and beside them. The constructor decides what the row
 * holds: the current device gets a mark, any other gets a sign-out button, and the last-seen label
 * appears only when its time is known. A click on the button just runs the callback passed in; the
 * row does not remove itself.
 */
#include "App/Settings/DeviceRow.h"

#include "App/Kit/ButtonStyles.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SizeDateText.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Shared by the constructor and paintEvent(): the layout's left margin, 14 + 22 + 12 = 48, keeps
// the labels clear of the painted symbol.
constexpr int iconWidth = 22;
constexpr int spacing = 12;
constexpr int sidePadding = 14;

// "Выйти": red text without a frame.
class ForgetButton final : public QAbstractButton
{
public:
    explicit ForgetButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(u"Выйти"_s);
        setFont(Theme::font(Theme::calloutSize));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        // The extra 6 and 4 points leave room between the text and the dotted focus frame.
        return {m.horizontalAdvance(text()) + 6, m.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(withOpacity(Theme::tokens().danger, isDown() ? 0.6 : 0.9));
        p.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            p.setPen(QPen(withOpacity(Theme::tokens().danger, 0.5), 1, Qt::DotLine));
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
};

} // namespace

DeviceRow::DeviceRow(PairedDevice device, bool current, std::function<void()> forget, QWidget* parent)
    : QWidget(parent), m_device(std::move(device)), m_current(current)
{
    setObjectName(u"deviceRow"_s);
    // Reads m_device, since the parameter has already been moved from. The glyph is found once
    // here and reused by each repaint.
    m_glyph = symbolGlyph(symbolName(m_device.name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding + iconWidth + spacing, 10, sidePadding, 10);
    row->setSpacing(spacing);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* name = new KitLabel(m_device.name, Theme::font(Theme::bodySize), KitLabel::Ink::primary, this);
    name->setObjectName(u"deviceName"_s);
    texts->addWidget(name);
    if (m_current) {
        auto* mark = new KitLabel(u"это устройство"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, this);
        mark->setObjectName(u"thisDevice"_s);
        texts->addWidget(mark);
    }
    row->addLayout(texts, 1);

    if (const std::optional<QString> seen = lastSeenText(m_device.lastSeenAt)) {
        auto* label = new KitLabel(*seen, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, this);
        label->setObjectName(u"lastSeen"_s);
        label->setWordWrap(false);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    if (!m_current) {
        m_forget = new ForgetButton(this);
        m_forget->setObjectName(u"forgetDevice"_s);
        m_forget->setAccessibleName(u"Выйти на устройстве "_s + m_device.name);
        row->addWidget(m_forget, 0, Qt::AlignVCenter);
        // The callback moves into the connection and lives as long as it does. An empty one is
        // skipped, as calling an empty std::function throws.
        connect(m_forget, &QAbstractButton::clicked, this, [forget = std::move(forget)] {
            if (forget)
                forget();
        });
    }
}

QString DeviceRow::symbolName(const QString& name)
{
    const QString lower = unicode::lowerCased(name);
    // Matches parts of words against the lowercased name, so the words listed below must be in
    // lower case themselves.
    const auto any = [&](std::initializer_list<QStringView> words) {
        for (QStringView word : words)
            if (lower.contains(word))
                return true;
        return false;
    };
    // The order decides when several words match: "Safari on iPhone" contains both "safari" and
    // "iphone" and gets the phone, because browsers are tested later. A name without any known
    // word falls through to the laptop.
    if (any({u"iphone", u"телефон"}))
        return u"iphone"_s;
    if (any({u"ipad"}))
        return u"ipad"_s;
    if (any({u"web", u"браузер", u"safari", u"chrome"}))
        return u"globe"_s;
    return u"laptopcomputer"_s;
}

std::optional<QString> DeviceRow::lastSeenText(std::optional<double> lastSeenAt, const QDateTime& now)
{
    if (!lastSeenAt)
        return std::nullopt;
    return u"был "_s + shortDateText(*lastSeenAt, now);
}

void DeviceRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    // The card goes first, or it would cover the symbol; child widgets are drawn after both.
    CardLook::paint(p, QRectF(rect()), t, m_current, false);
    p.setPen(t.accent);
    p.setFont(symbolFont(18));
    // Uses the full height, so the symbol stays centred when the name wraps or the mark adds a
    // second line.
    p.drawText(QRectF(sidePadding, 0, iconWidth, height()), Qt::AlignCenter, m_glyph);
}

} // namespace zuvex
