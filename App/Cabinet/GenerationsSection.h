#pragma once

#include "App/Cabinet/StudioGrid.h"
#include "App/Cabinet/StudioViewer.h"
#include "App/State/GenerationsState.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace zuvex {

class BusySpinner;
class KitLabel;
class RelayStore;
class SectionBody;
class SectionLead;
class ZuvexButton;

//! The gallery of image series: every series as a tile; a series opened shows its shots as
//! tiles, and a shot opens large in the viewer sheet. The list is read from the console the
//! first time the section shows.
class GenerationsSection final : public QWidget
{
    Q_OBJECT

public:
    //! The viewer's shots and the shot it shows first.
    struct Viewing
    {
        QStringList shots;
        int index = 0;
        QString id() const { return shots.join(QString()); }
    };

    explicit GenerationsSection(RelayStore* store, QWidget* parent = nullptr);
    ~GenerationsSection() override;

    GenerationsState* state() const { return m_state; }
    const QList<StudioSeries>& series() const { return m_state->items(); }
    const std::optional<StudioSeries>& opened() const { return m_state->opened(); }
    bool loading() const { return m_state->loading(); }
    StudioGrid* grid() const { return m_grid; }
    //! The viewer sheet while it is open.
    StudioViewer* viewer() const { return m_viewer; }

    void open(const StudioSeries& series);
    void showAll();
    void view(Viewing viewing);

private:
    void sync();
    void activate(int index);

    QPointer<RelayStore> m_store;
    GenerationsState* m_state;

    SectionBody* m_body;
    SectionLead* m_listLead;
    QWidget* m_seriesBar;
    ZuvexButton* m_back;
    ZuvexButton* m_openPage;
    SectionLead* m_seriesLead;
    BusySpinner* m_spinner;
    KitLabel* m_failureText;
    KitLabel* m_empty;
    StudioGrid* m_grid;
    QPointer<StudioViewer> m_viewer;
};

} // namespace zuvex
