/*
 * Builds the appearance settings and keeps their controls in step with the stored preferences. A
 * control's handler only writes a preference; when Preferences reports a change to one of the
 * three keys, sync() reads all three back and sets every control from them. Changes made elsewhere
 * and the reset button take the same path, so the handlers never update the other controls
 * themselves. Missing values are replaced in theme(), accent() and scale(), which sync() reads
 * through.
 */
#include "App/Settings/AppearanceSection.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Kit/ZuvexStyle.h"
#include "App/Platform/Preferences.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// One preset: a filled circle of its colour, ringed in the primary colour while chosen.
class Swatch final : public QAbstractButton
{
public:
    Swatch(QString hex, QWidget* parent) : QAbstractButton(parent), m_hex(std::move(hex))
    {
        setObjectName(u"swatch"_s + m_hex);
        setAccessibleName(m_hex);
        setToolTip(m_hex);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(32, 32);
    }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    // A click must not toggle the mark: sync() sets it from the stored accent. With the default
    // behaviour, clicking the chosen swatch would remove its ring although the accent stayed the
    // same.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = Theme::tokens();
        // The 3 points left on each side hold the ring: its path runs from 1 to 31, and the pen of
        // width 2 fills the 32-point widget exactly to its edge.
        const QRectF circle(3, 3, 26, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::fromHex(m_hex));
        p.drawEllipse(circle);
        if (isChecked()) {
            p.setPen(QPen(t.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-2, -2, 2, 2));
        }
        if (hasFocus()) {
            QPainterPath ring;
            ring.addEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
            drawFocusRing(p, ring);
        }
    }

private:
    QString m_hex;
};

// The custom colour: a circle of the picker's colour, which opens the colour chooser.
class PickerWell final : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // Assigning it does not repaint; sync() sets it and then calls update().
    QColor color;
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = Theme::tokens();
        p.setPen(QPen(t.lineStrong, 1));
        p.setBrush(color);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        if (hasFocus()) {
            QPainterPath ring;
            ring.addEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
            drawFocusRing(p, ring);
        }
    }
};

} // namespace

// The first of each pair is the stored value, the second its label; the list's order is the order
// of the segments.
const QList<std::pair<QString, QString>>& AppearanceSection::themeChoices()
{
    static const QList<std::pair<QString, QString>> choices{
        {u"auto"_s, u"Как в системе"_s}, {u"dark"_s, u"Тёмная"_s}, {u"light"_s, u"Светлая"_s}};
    return choices;
}

// Keep these in capitals: ringedPreset() capitalises the stored accent before comparing, so a
// preset with a small letter would never match. The position in this list is also the swatch's
// index.
const QList<QString>& AppearanceSection::accentPresets()
{
    static const QList<QString> presets{u"#C9F24D"_s, u"#FFDA46"_s, u"#E8683C"_s,
                                        u"#57B98A"_s, u"#4F9DDE"_s, u"#B678E0"_s};
    return presets;
}

// The numbers are stored as they stand. 15 is also what reset() writes and scale() falls back to,
// so it should stay among the choices.
const QList<std::pair<double, QString>>& AppearanceSection::sizeChoices()
{
    static const QList<std::pair<double, QString>> choices{
        {14, u"Мельче"_s}, {15, u"Обычный"_s}, {16, u"Крупнее"_s}, {18, u"Крупный"_s}};
    return choices;
}

std::optional<QString> AppearanceSection::hexText(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    const QColor rgb = color.toRgb();
    // Rounds down: a component of 0.5 becomes 127.5, then 127, which is written as "7F".
    const auto digits = [](float component) { return int(std::floor(double(component) * 255)); };
    QString text = u"#"_s;
    // Padding keeps two digits for each component: 10 is "a" in base 16 and must become "0a", or
    // the text would be too short.
    for (const float component : {rgb.redF(), rgb.greenF(), rgb.blueF()})
        text += QString::number(digits(component), 16).rightJustified(2, u'0');
    return text.toUpper();
}

std::optional<int> AppearanceSection::ringedPreset(const QString& accent)
{
    // Only the text counts, not where it came from: "#c9f24d" gives 0, and a colour from the
    // chooser that equals a preset is ringed as well.
    const qsizetype at = accentPresets().indexOf(accent.toUpper());
    return at < 0 ? std::nullopt : std::optional<int>(int(at));
}

// Needs no open section, hence static. The same three values are the fallbacks in theme(),
// accent() and scale(), so change them together.
void AppearanceSection::reset(Preferences& preferences)
{
    preferences.setString(themeKey, u"dark"_s);
    preferences.setString(accentKey, QString::fromUtf16(Color::defaultAccent));
    preferences.setDouble(scaleKey, 15);
}

AppearanceSection::AppearanceSection(Preferences* preferences, QWidget* parent)
    : QWidget(parent), m_preferences(preferences)
{
    auto* body = new SectionBody(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(body);

    QList<Segmented::Option> themes;
    for (const auto& [value, label] : themeChoices())
        themes.append({value, label});
    // Created without a parent: the layout installed on themeRow makes it a child of that row when
    // it is added.
    m_theme = new Segmented(themes, false);
    m_theme->setObjectName(u"theme"_s);
    connect(m_theme, &Segmented::selectionChanged, this,
            [this](const QVariant& value) { m_preferences->setString(themeKey, value.toString()); });
    auto* themeRow = new QWidget;
    auto* themeLine = new QHBoxLayout(themeRow);
    themeLine->setContentsMargins(0, 0, 0, 0);
    themeLine->addWidget(m_theme);
    themeLine->addStretch(1);
    body->addWidget(new Block(u"Тема"_s, std::nullopt, std::nullopt, themeRow));

    auto* accents = new QWidget;
    auto* accentLine = new QHBoxLayout(accents);
    accentLine->setContentsMargins(0, 0, 0, 0);
    accentLine->setSpacing(10);
    for (const QString& hex : accentPresets()) {
        auto* swatch = new Swatch(hex, accents);
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] { m_preferences->setString(accentKey, hex); });
        accentLine->addWidget(swatch);
        // Appended in the order of the presets, so that sync() can compare a position here with
        // the index from ringedPreset().
        m_swatches.append(swatch);
    }
    auto* well = new PickerWell(accents);
    well->setObjectName(u"picker"_s);
    well->setAccessibleName(u"свой цвет"_s);
    well->setCursor(Qt::PointingHandCursor);
    // Kept as a QPushButton because PickerWell is known only in this file; sync() casts it back,
    // so nothing but a PickerWell may be stored here.
    m_picker = well;
    accentLine->addWidget(well);
    auto* pickerLabel = new KitLabel(u"свой цвет"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, accents);
    pickerLabel->setWordWrap(false);
    accentLine->addWidget(pickerLabel);
    accentLine->addStretch(1);
    connect(well, &QPushButton::clicked, this, [this] {
        // A chooser of its own each time, without opacity, answered through its signal.
        auto* chooser = new QColorDialog(pickerColor(), window());
        chooser->setObjectName(u"colorChooser"_s);
        // open() returns at once, so the dialog outlives this handler and has to delete itself
        // when it closes.
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->setOption(QColorDialog::ShowAlphaChannel, false);
        // Emitted only when a colour is accepted, so cancelling leaves the stored accent alone.
        connect(chooser, &QColorDialog::colorSelected, this, &AppearanceSection::pick);
        chooser->open();
    });
    body->addWidget(new Block(u"Цвет акцента"_s,
                              u"Знак и надпись ZUVEX AI не перекрашиваются — меняется только рабочая среда."_s,
                              std::nullopt, accents));

    QList<Segmented::Option> sizes;
    for (const auto& [value, label] : sizeChoices())
        sizes.append({value, label});
    m_scale = new Segmented(sizes, false);
    m_scale->setObjectName(u"scale"_s);
    connect(m_scale, &Segmented::selectionChanged, this,
            [this](const QVariant& value) { m_preferences->setDouble(scaleKey, value.toDouble()); });
    auto* scaleRow = new QWidget;
    auto* scaleLine = new QHBoxLayout(scaleRow);
    scaleLine->setContentsMargins(0, 0, 0, 0);
    scaleLine->addWidget(m_scale);
    scaleLine->addStretch(1);
    body->addWidget(
        new Block(u"Размер текста"_s, u"Так выглядит текст ленты и подписи под ним."_s, std::nullopt, scaleRow));

    auto* resetButton = new ZuvexButton(ZuvexButton::Kind::bordered, u"Сбросить оформление"_s);
    resetButton->setObjectName(u"reset"_s);
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(*m_preferences); });
    auto* resetRow = new QWidget;
    auto* resetLine = new QHBoxLayout(resetRow);
    resetLine->setContentsMargins(0, 0, 0, 0);
    resetLine->addWidget(resetButton);
    resetLine->addStretch(1);
    body->addWidget(resetRow);

    connect(m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == themeKey || key == accentKey || key == scaleKey)
            sync();
    });
    // The first fill must come last, because sync() uses both segmented controls, the swatches and
    // the picker.
    sync();
}

QString AppearanceSection::theme() const
{
    // Only a missing value is replaced; an unknown theme text is returned as stored.
    return m_preferences->stringValue(themeKey).value_or(u"dark"_s);
}

QString AppearanceSection::accent() const
{
    return m_preferences->stringValue(accentKey).value_or(QString::fromUtf16(Color::defaultAccent));
}

double AppearanceSection::scale() const
{
    const std::optional<double> stored = m_preferences->doubleValue(scaleKey);
    // NaN and infinity count as missing. A finite size outside sizeChoices(), such as 17, is
    // returned unchanged.
    return stored && std::isfinite(*stored) ? *stored : 15;
}

QColor AppearanceSection::pickerColor() const
{
    return Color::fromHex(accent());
}

void AppearanceSection::pick(const QColor& color)
{
    // An invalid colour has no text, so nothing is written and the old accent stays.
    if (const std::optional<QString> hex = hexText(color))
        m_preferences->setString(accentKey, *hex);
}

void AppearanceSection::sync()
{
    m_theme->setSelection(theme());
    // No match leaves the optional empty, which equals no index, so every swatch is unchecked.
    // setChecked() does not emit clicked, so this does not write the accent again.
    const std::optional<int> ringed = ringedPreset(accent());
    for (int i = 0; i < m_swatches.size(); ++i)
        static_cast<QAbstractButton*>(m_swatches[i])->setChecked(ringed == i);
    static_cast<PickerWell*>(m_picker)->color = pickerColor();
    m_picker->update();
    m_scale->setSelection(scale());
}

} // namespace zuvex
