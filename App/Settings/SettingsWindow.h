#pragma once

#include "App/Kit/GuideStep.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class Preferences;
class RelayStore;

//! The settings window, which is also the cabinet: a sidebar of sixteen sections in two groups
//! and the chosen section under a one-line header. The choice lives in "zuvex.settings.section"
//! only; a section's view is made the first time it is shown and then kept, hidden, for as long
//! as the window lives.
class SettingsWindow final : public QWidget
{
    Q_OBJECT

public:
    enum class Section { look, security, notify, updates, guide, plan, files, gen, pages, velmira, search, live,
                         plans, spend, keys, github };
    //! Declaration order, which is the sidebar's order.
    static constexpr Section allSections[] = {
        Section::look,  Section::security, Section::notify,  Section::updates, Section::guide, Section::plan,
        Section::files, Section::gen,      Section::pages,   Section::velmira, Section::search, Section::live,
        Section::plans, Section::spend,    Section::keys,    Section::github,
    };

    static inline const QString currentKey = QStringLiteral("zuvex.settings.section");
    static inline const QString applicationGroup = QStringLiteral("Приложение");
    static inline const QString cabinetGroup = QStringLiteral("Кабинет");

    static QString rawValue(Section section);
    //! The case whose raw value is `raw` exactly; nothing for any other text.
    static std::optional<Section> section(QStringView raw);
    static QString title(Section section);
    static QString subtitle(Section section);
    //! A symbol name of the kit's map.
    static QString symbol(Section section);
    static QString about(Section section);
    static QString group(Section section);
    //! The sidebar's groups, in their fixed order.
    static QList<QString> groups() { return {applicationGroup, cabinetGroup}; }

    //! The section a stored value shows: an unknown or absent value gives look, and so does
    //! velmira in a client's cabinet.
    static Section resolve(const std::optional<QString>& current, bool isClientCabinet);
    //! The rows of one group, in declaration order; velmira is left out in a client's cabinet.
    static QList<Section> rows(const QString& group, bool isClientCabinet);

    //! The steps the window hands to the guide section.
    using GuideStep = zuvex::GuideStep;
    static const QList<GuideStep>& guideSteps();

    //! Makes a section's view, as a child of `parent`; called once per window, when the section
    //! is first shown.
    using SectionFactory = std::function<QWidget*(QWidget* parent)>;

    static constexpr QSize minimumSize{1080, 720};
    static constexpr QSize defaultSize{1140, 800};

    //! Neither argument is owned; both outlive the window.
    SettingsWindow(RelayStore* store, Preferences* preferences, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    //! How `section` is made; a section without one shows an empty area. Set before the window
    //! is shown; setting it for a section already shown empty makes the view at once.
    void setFactory(Section section, SectionFactory factory);

    Section selectedSection() const;
    //! Stores the section's raw value; the sidebar rows call it.
    void select(Section section);
    //! The sections shown so far in this window's life.
    const QSet<Section>& visited() const { return m_visited; }
    //! The view made for a visited section (an empty one when it has no factory).
    QWidget* sectionView(Section section) const { return m_views.value(section); }
    //! The sidebar's row of a section, while it shows.
    QWidget* row(Section section) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void visit(Section section);
    void rebuildSidebar();
    //! Selects the row `by` rows away from `from`'s, when there is one.
    void step(Section from, int by);
    void syncHeader(Section section);
    QWidget* make(Section section);

    RelayStore* m_store;
    Preferences* m_preferences;
    QHash<Section, SectionFactory> m_factories;
    QSet<Section> m_visited;
    QHash<Section, QWidget*> m_views;
    std::optional<Section> m_shown;

    QWidget* m_sidebar;
    QVBoxLayout* m_sidebarLayout;
    QHash<Section, QPointer<QWidget>> m_rows;
    QHBoxLayout* m_header;
    QLabel* m_headerTitle;
    QPointer<QWidget> m_help;
    QStackedWidget* m_area;
};

inline size_t qHash(SettingsWindow::Section section, size_t seed = 0) noexcept
{
    return ::qHash(int(section), seed);
}

} // namespace zuvex
