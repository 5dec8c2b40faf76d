#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QPushButton;

namespace zuvex {

class Preferences;
class Segmented;

//! The theme, the accent and the chat text size: three preferences, written at once, which every
//! window follows. The controls follow the stored values too, whoever changes them.
class AppearanceSection final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString themeKey = QStringLiteral("zuvex.theme");
    static inline const QString accentKey = QStringLiteral("zuvex.accent");
    static inline const QString scaleKey = QStringLiteral("zuvex.textScale");

    static const QList<std::pair<QString, QString>>& themeChoices();
    static const QList<QString>& accentPresets();
    static const QList<std::pair<double, QString>>& sizeChoices();

    //! "#RRGGBB" in capitals, each component × 255 with the fraction dropped; nothing for a
    //! colour that is not valid.
    static std::optional<QString> hexText(const QColor& color);
    //! The preset a stored accent rings: equal once in capitals; none for any other text.
    static std::optional<int> ringedPreset(const QString& accent);
    //! "dark", "#C9F24D" and 15, at once.
    static void reset(Preferences& preferences);

    explicit AppearanceSection(Preferences* preferences, QWidget* parent = nullptr);

    QString theme() const;
    QString accent() const;
    double scale() const;

    //! The colour the picker offers for the stored accent.
    QColor pickerColor() const;
    //! What the picker does when the owner picks a colour.
    void pick(const QColor& color);

private:
    void sync();

    Preferences* m_preferences;
    Segmented* m_theme;
    QList<QWidget*> m_swatches;
    QPushButton* m_picker;
    Segmented* m_scale;
};

} // namespace zuvex
