/*
 * Shows one of two screens from the same widgets: the list of series, or the shots of one opened
 * series. Clicks change the state object, its changed signal leads back to sync(), and sync()
 * works out from that state which pieces are visible and which tiles the grid holds. One grid
 * serves both screens, so a tile index means a series or a shot depending on whether a series is
 * opened. A shot opens in a viewer dialog that is tracked here and not in the state.
 */
#include "App/Cabinet/GenerationsSection.h"

#include "App/Cabinet/GalleryLogic.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Cabinet/StudioViewer.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// Members are initialised in header order, so m_seriesBar has to stay declared ahead of m_back and
// m_openPage, which take it as their parent.
GenerationsSection::GenerationsSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(new GenerationsState(store, this)), m_body(new SectionBody(this)),
      m_listLead(new SectionLead(u"Картинки от Gemini и GPT. Каждая серия — один заход: несколько вариантов и "
                                 u"контактный лист. Нажмите серию, чтобы посмотреть кадры."_s)),
      m_seriesBar(new QWidget), m_back(new ZuvexButton(ZuvexButton::Kind::bordered, u"Все серии"_s, m_seriesBar)),
      m_openPage(new ZuvexButton(ZuvexButton::Kind::bordered, u"Открыть страницей"_s, m_seriesBar)),
      m_seriesLead(new SectionLead(QString())), m_spinner(new BusySpinner),
      m_failureText(new KitLabel(QString(), Theme::font(Theme::calloutSize))), m_empty(new KitLabel(u"Пока ни одной серии."_s, Theme::font(Theme::calloutSize),
                                                           KitLabel::Ink::secondary)),
      m_grid(new StudioGrid(store))
{
    setObjectName(u"generationsSection"_s);
    m_listLead->setObjectName(u"galleryLead"_s);
    m_seriesLead->setObjectName(u"seriesLead"_s);
    m_back->setObjectName(u"galleryBack"_s);
    m_back->setSymbol(symbolGlyph(u"chevron.left"));
    m_openPage->setObjectName(u"galleryOpenPage"_s);
    m_openPage->setSymbol(symbolGlyph(u"safari"));
    m_spinner->setObjectName(u"gallerySpinner"_s);
    m_failureText->setObjectName(u"galleryFailure"_s);
    m_empty->setObjectName(u"galleryEmpty"_s);

    auto* bar = new QHBoxLayout(m_seriesBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    bar->addWidget(m_back);
    bar->addWidget(m_openPage);
    bar->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    for (QWidget* piece : {static_cast<QWidget*>(m_listLead), m_seriesBar, static_cast<QWidget*>(m_seriesLead),
                           static_cast<QWidget*>(m_spinner), static_cast<QWidget*>(m_failureText),
                           static_cast<QWidget*>(m_empty), static_cast<QWidget*>(m_grid)})
        m_body->addWidget(piece);

    connect(m_back, &QPushButton::clicked, this, &GenerationsSection::showAll);
    // The button shows only while a series is opened, but the optional is still checked, as
    // reading the address of an empty one would be undefined.
    connect(m_openPage, &QPushButton::clicked, this, [this] {
        if (const std::optional<StudioSeries>& opened = m_state->opened())
            openInBrowser(opened->url);
    });
    connect(m_grid, &StudioGrid::activated, this, &GenerationsSection::activate);
    connect(m_state, &SectionState::changed, this, &GenerationsSection::sync);
    // No change has been signalled yet, so this call gives the pieces their first visibility.
    sync();
    // The window keeps a section once made, so this reads the list once per window.
    onFirstShow(this, [this] {
        // Dropping a QCoro task does not cancel it: the load runs on, and sync() picks up its
        // outcome through the changed signal.
        auto task = m_state->load();
        Q_UNUSED(task);
    });
}

GenerationsSection::~GenerationsSection() = default;

void GenerationsSection::open(const StudioSeries& series)
{
    m_state->open(series);
}

void GenerationsSection::showAll()
{
    m_state->showAll();
}

// The opened series decides what the index counts. With a series of 4 shots opened, index 3 views
// the last shot and 4 is ignored; with none opened, the same index picks from the list of series.
void GenerationsSection::activate(int index)
{
    const QList<StudioSeries>& series = m_state->items();
    if (const std::optional<StudioSeries>& opened = m_state->opened()) {
        if (index >= 0 && index < opened->shots.size())
            view(Viewing{opened->shots, index});
    } else if (index >= 0 && index < series.size()) {
        open(series.at(index));
    }
}

void GenerationsSection::view(Viewing viewing)
{
    // At most one viewer stays up: the former one is closed before the next is made.
    if (m_viewer)
        m_viewer->reject();
    auto* viewer = new StudioViewer(m_store, viewing.shots, viewing.index, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, and the QPointer then turns null, so viewer() does not
    // hand out a dead pointer.
    m_viewer = viewer;
    viewer->open();
}

void GenerationsSection::sync()
{
    using Shown = GenerationsState::Shown;
    const std::optional<StudioSeries>& opened = m_state->opened();
    // An opened series takes precedence over the list's own condition: spinner, failure and empty
    // text are held back until the list returns.
    const bool list = !opened;
    const Shown shown = m_state->shown();
    m_listLead->setVisible(list);
    m_seriesBar->setVisible(!list);
    m_seriesLead->setVisible(!list);
    m_spinner->setVisible(list && shown == Shown::spinner);
    showFailure(m_failureText, list && shown == Shown::failure ? m_state->failure() : std::nullopt);
    m_empty->setVisible(list && shown == Shown::empty);

    QList<StudioGrid::Tile> tiles;
    if (list) {
        // A series without shots still gets a tile, with an empty picture name, because activate()
        // needs tile positions to equal positions in items().
        for (const StudioSeries& s : m_state->items())
            tiles.append({s.shots.isEmpty() ? QString() : s.shots.first(), seriesCaption(s), s.prompt});
    } else {
        m_seriesLead->label()->setText(opened->prompt.isEmpty() ? opened->name : opened->prompt);
        for (const QString& shot : opened->shots)
            tiles.append({shot, studioFileName(shot), std::nullopt});
    }
    // Shots come from the opened series itself, so the grid stays visible there even if the list
    // is loading or has failed.
    m_grid->setVisible(list ? shown == Shown::items : true);
    m_grid->setTiles(std::move(tiles));
}

} // namespace zuvex
