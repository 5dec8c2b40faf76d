/*
 * Draws the settings window and keeps its page in step with one stored choice. A table gives each
 * section its stored name and texts, which the sidebar rows, the header and the lookups read. A
 * click or an arrow key only writes the section's name to the preferences; the change signal then
 * runs follow(), which marks the row, renews the header and switches the page. Pages come from
 * registered factories when first shown, with an empty widget where there is none. The client
 * cabinet flag decides whether velmira is offered, so its signal rebuilds the sidebar before
 * following.
 */
#include "App/Settings/SettingsWindow.h"

#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/WindowFrame.h"
#include "App/Kit/ZuvexStyle.h"
#include "App/Platform/Preferences.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// One section's fixed texts. The pointers go to string literals, which last for the whole run. The
// raw text is what the preferences keep, so after changing one, a choice stored under the old text
// resolves to look.
struct Entry
{
    SettingsWindow::Section section;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* subtitle;
    const char16_t* symbol;
    const char16_t* about;
};

using S = SettingsWindow::Section;

// Rows must stand in the enum's order, because entry() uses the section's number as the index:
// Section::updates is 3 and so reads the fourth row. An empty about, as plan has, means the header
// gets no help mark.
const Entry kCatalogue[] = {
    {S::look, u"look", u"Оформление", u"Оформление", u"paintpalette",
     u"Тема, цвет акцента и размер текста. Применяется сразу — выбрали и увидели. Знак и надпись ZUVEX AI не "
     u"перекрашиваются."},
    {S::security, u"security", u"Доступ и вход", u"Пароль, двухфакторный вход и устройства", u"lock",
     u"Пароль могут подсмотреть или подобрать. Второй фактор — шесть цифр из приложения кодов или от Telegram-бота: "
     u"без них пароль один ничего не откроет. Резервные коды сохраните вне этого устройства — они выручат, если "
     u"телефона нет под рукой."},
    {S::notify, u"notify", u"Уведомления", u"Уведомления", u"bell",
     u"Уведомления рабочего стола — даже когда окно закрыто: конец работы, вопрос агента, просьба о разрешении, "
     u"отчёт прогона. Ответить на вопрос можно прямо из уведомления."},
    {S::updates, u"updates", u"Обновления", u"Обновления приложения", u"arrow.down.circle",
     u"Приложение живёт вне магазина приложений и следит за собой само: раз в сутки спрашивает сайт, нет ли новой "
     u"версии."},
    {S::guide, u"guide", u"Инструкция", u"Как этим пользоваться", u"book",
     u"Короткий рассказ о том, как здесь всё устроено. Читается за пару минут."},
    {S::plan, u"plan", u"Тариф и оплата", u"Тариф и оплата", u"creditcard", u""},
    {S::files, u"files", u"Файлы", u"Передаточная папка", u"tray.full",
     u"Общая папка между вами и агентом. Кладёте сюда файл — агент его видит и может с ним работать; готовое он "
     u"складывает обратно, и вы забираете отсюда же. Внутри можно делать папки, чтобы не путаться."},
    {S::gen, u"gen", u"Генерации", u"Галерея генераций", u"photo.on.rectangle",
     u"Картинки, которые сделали Gemini и GPT. Серия — один заход студии."},
    {S::pages, u"pages", u"Страницы проектов", u"Страницы проектов", u"link",
     u"Превью и отчёты, которые агент выкладывает по ходу работы. Открываются в браузере."},
    {S::velmira, u"velmira", u"Вельмира", u"Помощница Вельмира", u"person.crop.circle",
     u"Что помощница помнит о вас, по каким правилам работает, какие дела держит на доске."},
    {S::search, u"search", u"Поиск по разговорам", u"Поиск по разговорам", u"magnifyingglass",
     u"Ищет по всем разговорам всех проектов сразу."},
    {S::live, u"live", u"Активность", u"Что происходило", u"bubble.left.and.bubble.right",
     u"Какие агенты работали, что запускали, чем закончилось."},
    {S::plans, u"plans", u"Расписания", u"Задания по расписанию", u"clock",
     u"Поручения, которые агент берёт сам по времени."},
    {S::spend, u"spend", u"Расход", u"Расход за неделю", u"chart.bar",
     u"Сколько токенов ушло за неделю — по дням и по проектам."},
    {S::keys, u"keys", u"Модели", u"Сторонние модели: расход и ключи", u"key",
     u"Gemini и GPT. Лимиты подписки Claude — в шапке окна."},
    {S::github, u"github", u"GitHub", u"Привязка GitHub", u"chevron.left.forwardslash.chevron.right",
     u"С токеном агент заводит репозиторий для нового проекта и отправляет туда работу."},
};
// Compares the counts only: a section added to allSections without a row here stops the build, but
// two swapped rows still compile and would show each other's texts.
static_assert(std::size(kCatalogue) == std::size(SettingsWindow::allSections));

// There is no bounds check, so the section has to be one of the enum's named values.
const Entry& entry(S section)
{
    return kCatalogue[int(section)];
}

// One sidebar row: the section's symbol, its title, the selected row filled with the accent.
// The sidebar is one stop of the Tab chain, its selected row; the arrows move the selection.
class SidebarRow final : public QAbstractButton
{
public:
    // A row starts unchecked and out of the Tab chain until setSelected() says otherwise. It knows
    // nothing of its neighbours: the callback gets +1 or -1 and the window works out which section
    // that is.
    SidebarRow(S section, std::function<void(int)> step, QWidget* parent)
        : QAbstractButton(parent), m_section(section), m_step(std::move(step))
    {
        setObjectName(u"row."_s + SettingsWindow::rawValue(section));
        setText(SettingsWindow::title(section));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Checked is the selection, which only the stored section changes.
        setCheckable(true);
    }

    // The focus policy goes with the check mark, so Tab finds a single row here. Changing the
    // policy does not take focus from a row that already has it, which is why follow() moves the
    // focus itself.
    void setSelected(bool selected)
    {
        setChecked(selected);
        setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    }

    QSize sizeHint() const override { return {200, 30}; }

protected:
    // A checkable button would otherwise toggle itself on a click, and a click on the selected row
    // would clear its mark. Left empty, the mark waits for the stored section to change.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) {
            QAbstractButton::keyPressEvent(event);
            return;
        }
        // Taken here either way: at the list's end the arrow would scroll the sidebar instead.
        event->accept();
        // Arrows on the numeric keypad carry KeypadModifier, so that one is let through. With
        // Shift, Ctrl or Alt held the arrow is taken but moves nothing.
        if (!(event->modifiers() & ~Qt::KeypadModifier))
            m_step(event->key() == Qt::Key_Down ? 1 : -1);
    }
    void paintEvent(QPaintEvent*) override
    {
        const bool selected = isChecked();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = Theme::tokens();
        if (selected) {
            // The fill is the raw stored accent, as the row's own reading of it; the symbol the
            // shaded token, which stands out from that fill in the light appearance too.
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(Color::fromHex(Theme::storedAccent()), 0.18));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        if (hasFocus())
            drawFocusRing(p, QRectF(rect()), 8.25);
        const QRect inner = rect().adjusted(10, 0, -10, 0);
        p.setFont(symbolFont(16));
        p.setPen(selected ? t.accent : t.secondary);
        p.drawText(QRect(inner.left(), inner.top(), 18, inner.height()), Qt::AlignCenter,
                   symbolGlyph(SettingsWindow::symbol(m_section)));
        // The same font both measures and draws the title. The selected row's heavier weight can
        // run wider, so a title that fits unselected may be elided once selected.
        const QFont font = Theme::font(Theme::calloutSize, selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(t.primary);
        // With the sidebar 220 wide, margins of 10 and no scroll bar showing, a row is 200 wide:
        // inner is 180, the symbol takes 18, and after the gap of 9 the title has 180 - 27 = 153.
        const QRect label = inner.adjusted(18 + 9, 0, 0, 0);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, label.width()));
    }

private:
    S m_section;
    std::function<void(int)> m_step;
};

// The sidebar's faint fill: the primary colour at 0.03.
class SidebarPane final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), withOpacity(Theme::tokens().primary, 0.03));
    }
};

} // namespace

// The same text is the stored value and the tail of object names such as row.look and
// section.look, so changing it also changes how those widgets are found.
QString SettingsWindow::rawValue(Section section)
{
    return QString::fromUtf16(entry(section).raw);
}

// Compares exactly, case included: "look" gives Section::look, while "Look" or an empty text gives
// nothing, which resolve() turns into look.
std::optional<SettingsWindow::Section> SettingsWindow::section(QStringView raw)
{
    for (const Entry& e : kCatalogue)
        if (raw == QStringView(e.raw))
            return e.section;
    return std::nullopt;
}

QString SettingsWindow::title(Section section)
{
    return QString::fromUtf16(entry(section).title);
}

QString SettingsWindow::subtitle(Section section)
{
    return QString::fromUtf16(entry(section).subtitle);
}

QString SettingsWindow::symbol(Section section)
{
    return QString::fromUtf16(entry(section).symbol);
}

QString SettingsWindow::about(Section section)
{
    return QString::fromUtf16(entry(section).about);
}

// Only the four sections of the application group are named; the default sends the rest to the
// cabinet, as it would a section added later without a case of its own.
QString SettingsWindow::group(Section section)
{
    switch (section) {
    case Section::look:
    case Section::security:
    case Section::notify:
    case Section::updates:
        return applicationGroup;
    default:
        return cabinetGroup;
    }
}

// Nothing is written back: a client whose stored value is velmira sees look, while the stored text
// stays, so velmira is shown again if the cabinet stops being a client's.
SettingsWindow::Section SettingsWindow::resolve(const std::optional<QString>& current, bool isClientCabinet)
{
    const std::optional<Section> found = current ? section(*current) : std::nullopt;
    if (!found || (*found == Section::velmira && isClientCabinet))
        return Section::look;
    return *found;
}

// Walking allSections gives the order. The parameter hides the static method of the same name,
// hence the qualified call in the test.
QList<SettingsWindow::Section> SettingsWindow::rows(const QString& group, bool isClientCabinet)
{
    QList<Section> kept;
    for (Section s : allSections)
        if (SettingsWindow::group(s) == group && !(s == Section::velmira && isClientCabinet))
            kept.append(s);
    return kept;
}

// The list is built on the first call and kept, so the returned reference stays valid for later
// callers. The third text of a step is optional, and nullopt marks a step without one.
const QList<SettingsWindow::GuideStep>& SettingsWindow::guideSteps()
{
    static const QList<GuideStep> steps{
        {u"С чего начать"_s,
         u"Слева — проекты: это папки с работой на сервере. Откройте проект, выберите разговор или заведите новый. "
         u"Дальше просто пишите, что нужно сделать, — обычными словами, как написали бы человеку."_s,
         u"Не пытайтесь ставить задачу «правильно». Скажите как есть: «сайт грузится долго, посмотри почему» — этого "
         u"достаточно."_s},
        {u"Кто отвечает и насколько глубоко"_s,
         u"В шапке разговора — модель и глубина размышлений. Fable самая сильная и дорогая, Opus — рабочая лошадь на "
         u"каждый день, Haiku быстрая для мелочи. Глубина решает, сколько модель думает перед ответом."_s,
         u"Меняется на лету, посреди разговора."_s},
        {u"Что агент делает без спроса"_s,
         u"Рядом — режим. «Авто»: работает сам, правит файлы и выполняет команды, ничего не спрашивая. «Спрашивать»: "
         u"просит разрешение на каждый шаг. «Только план»: ничего не меняет, изучает и предлагает."_s,
         u"Уходите — ставьте «Авто», иначе агент остановится на первом же вопросе."_s},
        {u"Работа идёт на сервере"_s,
         u"Закройте приложение, закройте крышку — агент продолжит. Вернётесь и увидите всё, что он сделал. Когда "
         u"работа закончится, придёт уведомление."_s,
         u"Один разговор — одно место за раз: не пишите в тот же чат одновременно из приложения и из браузера."_s},
        {u"Файлы туда и обратно"_s,
         u"Раздел «Файлы» — общая папка с агентом. Положите документ или выгрузку — агент их увидит; готовое он "
         u"складывает обратно."_s,
         std::nullopt},
        {u"Сколько это стоит"_s,
         u"В шапке главного окна — сколько израсходовано лимита подписки за пять часов и за неделю. Подробности по "
         u"дням и проектам — в разделе «Расход»."_s,
         std::nullopt},
        {u"Порядок в проектах"_s,
         u"То, к чему сейчас не возвращаетесь, уберите в архив: проект уйдёт с глаз, останется целым. Память проекта "
         u"— то, что агент читает перед каждой работой; запишите туда постоянные договорённости, и не придётся "
         u"повторять их в каждом разговоре."_s,
         std::nullopt},
    };
    return steps;
}

// The sidebar pane, header and page area start without a parent and get one when they are put into
// the scroll area and layouts below. The sidebar's layout is built on the pane, so the class must
// go on declaring m_sidebar before m_sidebarLayout. Neither the store nor the preferences may be
// null, as the constructor already reads both.
SettingsWindow::SettingsWindow(RelayStore* store, Preferences* preferences, QWidget* parent)
    : QWidget(parent), m_store(store), m_preferences(preferences), m_sidebar(new SidebarPane),
      m_sidebarLayout(new QVBoxLayout(m_sidebar)), m_header(new QHBoxLayout),
      m_headerTitle(new KitLabel(QString(), Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary)),
      m_area(new QStackedWidget)
{
    setObjectName(u"settingsWindow"_s);
    setWindowTitle(u"Настройки"_s);
    setMinimumSize(minimumSize);
    resize(defaultSize);
    keepOnScreen(this);
    // A preferences window: Esc closes it as it closes a dialog; it has no tabs for Ctrl+W.
    closeWithKeys(this, {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"sidebar"_s);
    // The selected row is the sidebar's one stop; the wheel scrolls it all the same.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(220);
    // The pane takes the viewport's width, so the rows spread across it; when they need more
    // height than there is, the area scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_sidebar);
    m_sidebarLayout->setContentsMargins(10, 10, 10, 10);
    m_sidebarLayout->setSpacing(2);

    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header->setContentsMargins(18, 12, 18, 12);
    m_header->setSpacing(8);
    m_headerTitle->setObjectName(u"header"_s);
    m_headerTitle->setWordWrap(false);
    // Maximum keeps the title from growing beyond its text, so the help mark sits right beside it
    // and the stretch takes the remaining width.
    m_headerTitle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_header->addWidget(m_headerTitle);
    m_header->addStretch(1);
    column->addLayout(m_header);
    auto* rule = new QFrame(detail);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    // Dividers in the line colour, not the text's.
    rule->setForegroundRole(QPalette::Mid);
    column->addWidget(rule);
    m_area->setObjectName(u"sectionArea"_s);
    column->addWidget(m_area, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(scroll);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    row->addWidget(divider);
    row->addWidget(detail, 1);

    // The page changes on this signal and not in the click itself, so a section stored by other
    // code is followed in the same way. A new accent needs only a repaint, because the rows read
    // the colour while painting.
    connect(m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == currentKey)
            follow();
        else if (key == u"zuvex.accent")
            m_sidebar->update();
    });
    // The rebuild comes first because the flag decides which rows exist, and follow() marks and
    // focuses rows through m_rows. If velmira was showing and the cabinet becomes a client's,
    // follow() then turns to look.
    connect(m_store, &RelayStore::isClientCabinetChanged, this, [this] {
        rebuildSidebar();
        follow();
    });
    // The rows and the header are filled here, but no page is made: m_shown stays unset, so the
    // first showEvent() sees a difference and builds the selected section.
    rebuildSidebar();
    syncHeader(selectedSection());
}

SettingsWindow::~SettingsWindow() = default;

// The factory is stored in every case, but only a page flagged zuvexEmpty is replaced at once. A
// section not visited yet waits for visit(), and a page that a factory has already made stays as
// it is.
void SettingsWindow::setFactory(Section section, SectionFactory factory)
{
    m_factories.insert(section, std::move(factory));
    QWidget* old = m_views.value(section);
    if (!old || old->property("zuvexEmpty").toBool() == false)
        return;
    QWidget* made = make(section);
    // Asked before the insertion, since QStackedWidget goes on showing the old page until told
    // otherwise. The new page takes the old one's index, and m_views points to it before the old
    // one is deleted, so no stale pointer is left there.
    const bool current = m_area->currentWidget() == old;
    m_area->insertWidget(m_area->indexOf(old), made);
    m_views.insert(section, made);
    if (current)
        m_area->setCurrentWidget(made);
    m_area->removeWidget(old);
    delete old;
}

// Worked out on each call from the stored text and the client flag, so there is no second copy of
// the choice to keep in step. m_shown is something else: the section whose page was last brought
// up.
SettingsWindow::Section SettingsWindow::selectedSection() const
{
    return resolve(m_preferences->stringValue(currentKey), m_store->isClientCabinet());
}

// Changes no widget directly. In a client's cabinet velmira can still be stored this way, but
// resolve() goes on showing look.
void SettingsWindow::select(Section section)
{
    m_preferences->setString(currentKey, rawValue(section));
}

QWidget* SettingsWindow::row(Section section) const
{
    return m_rows.value(section);
}

// Catches up with a section chosen while the window was hidden, when follow() marked the row but
// left the header and page alone.
void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

// Can be called again for the same section: the rows are marked anew, while the page and the
// header stay as they are.
void SettingsWindow::follow()
{
    const Section section = selectedSection();
    bool focused = false;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (auto* r = static_cast<SidebarRow*>(it.value().data())) {
            // Gathered over every row before the focus moves, because the hash has no fixed order
            // and the row giving up the selection may come before or after the one getting it.
            focused = focused || r->hasFocus();
            r->setSelected(it.key() == section);
        }
    // The sidebar's focus goes with its selection, its one stop.
    if (QWidget* r = m_rows.value(section); focused && r)
        r->setFocus(Qt::OtherFocusReason);
    // Views are made only once the window is on screen: never-shown windows load nothing.
    if (isVisible() && m_shown != section) {
        // Set before the page is made, so a follow() set off from inside the factory for the same
        // section does not enter this block again. visit() must come before setCurrentWidget(), as
        // it is what puts the page into m_views.
        m_shown = section;
        syncHeader(section);
        visit(section);
        m_area->setCurrentWidget(m_views.value(section));
    }
    // Tab goes on from the sidebar to the header's help mark, then into the page, as they stand:
    // a mark made for a later section would come last in the chain.
    if (QWidget* r = m_rows.value(section); r && m_help)
        setTabOrder(r, m_help);
}

// Later visits find the section in m_visited and keep the same widget with whatever state it
// holds. An empty page counts as visited too, which is why setFactory() has to swap it itself.
void SettingsWindow::visit(Section section)
{
    if (m_visited.contains(section))
        return;
    m_visited.insert(section);
    QWidget* view = make(section);
    m_views.insert(section, view);
    m_area->addWidget(view);
}

// The factory is copied out of the hash, so it stays whole during the call even if setFactory()
// replaces the entry. No factory and a factory returning null end alike, in an empty widget with
// the flag setFactory() looks for. The object name is set last and overrides one the factory gave.
QWidget* SettingsWindow::make(Section section)
{
    const SectionFactory factory = m_factories.value(section);
    QWidget* view = factory ? factory(m_area) : nullptr;
    if (!view) {
        view = new QWidget(m_area);
        view->setProperty("zuvexEmpty", true);
    }
    view->setObjectName(u"section."_s + rawValue(section));
    return view;
}

// m_rows is emptied first so that a section no longer listed leaves no entry: row() gives null for
// velmira in a client's cabinet. New rows start unselected, so the last loop marks the selection
// again.
void SettingsWindow::rebuildSidebar()
{
    clearRows(m_sidebarLayout);
    m_rows.clear();
    const bool client = m_store->isClientCabinet();
    for (const QString& name : groups()) {
        QFont font = Theme::font(10.5, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
        auto* heading = new KitLabel(name.toUpper(), font, KitLabel::Ink::tertiary, m_sidebar);
        heading->setObjectName(u"group"_s);
        heading->setContentsMargins(10, 12, 10, 4);
        m_sidebarLayout->addWidget(heading);
        for (Section s : rows(name, client)) {
            auto* r = new SidebarRow(s, [this, s](int by) { step(s, by); }, m_sidebar);
            connect(r, &QAbstractButton::clicked, this, [this, s] { select(s); });
            m_sidebarLayout->addWidget(r);
            m_rows.insert(s, r);
        }
    }
    // Takes up the spare height below the last row, which keeps the list at the top of the pane.
    m_sidebarLayout->addStretch(1);
    const Section section = selectedSection();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        static_cast<SidebarRow*>(it.value().data())->setSelected(it.key() == section);
}

// Both groups form one run, so Down on updates, index 3, goes to 4, guide, past the heading
// between them. Up on look gives -1 and Down on github gives the list's size; both are ignored,
// with no wrapping round. Without velmira in the list, pages is followed by search.
void SettingsWindow::step(Section from, int by)
{
    const bool client = m_store->isClientCabinet();
    QList<Section> order;
    for (const QString& name : groups())
        order += rows(name, client);
    const qsizetype to = order.indexOf(from) + by;
    if (to >= 0 && to < order.size())
        select(order[to]);
}

void SettingsWindow::syncHeader(Section section)
{
    m_headerTitle->setText(subtitle(section));
    // m_help is a QPointer and turns null with the delete, so after the early return below
    // follow() sees that there is no mark to put into the Tab chain.
    delete m_help;
    // A mark that would open an empty card is left out.
    if (about(section).isEmpty())
        return;
    auto* help = new HelpMark(title(section), about(section), this);
    help->setObjectName(u"headerHelp"_s);
    // Index 1 lies between the title and the stretch. A child added to a window already on screen
    // starts hidden, hence the explicit show().
    m_header->insertWidget(1, help);
    help->show();
    m_help = help;
}

} // namespace zuvex
