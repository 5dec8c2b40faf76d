/*
 * Lays out the section for outside models: a ChatGPT card, the spend rows, two links to provider
 * pages and the key fields with their save button. Data comes from the state object along two
 * separate paths. The store's spend signal rebuilds the card and the rows, while the state's own
 * change signal refreshes visibility, captions, the save button and the fields. Typed keys travel
 * the other way, from the fields into the state, and saving works from what the state holds.
 */
#include "App/Cabinet/ModelsSection.h"

#include "App/Cabinet/ChatGPTLimits.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/Panel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Stacks a caption over its field in one widget, so that hiding the returned box hides both. The
// box has no parent until the caller adds it to a layout, and its layout takes over the caption
// and the field.
QWidget* keyBox(KitLabel* caption, SecretField* field)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

} // namespace

const QString ModelsSection::googlePage = u"https://aistudio.google.com/app/apikey"_s;
const QString ModelsSection::openaiPage = u"https://platform.openai.com/usage"_s;

ModelsSection::ModelsSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_state(new ModelsState(store, this))
{
    setObjectName(u"modelsSection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody;
    outer->addWidget(body);
    body->addWidget(new SectionLead(u"Модели со стороны — ими делаются картинки, тексты и разбор скриншотов. Лимиты "
                                    u"подписки Claude тут ни при чём, они в шапке главного окна."_s));
    // The spinner sits beside the content and not inside it, because refresh() hides the whole
    // content while loading.
    m_busy = new BusySpinner;
    body->addWidget(m_busy);

    m_content = new QWidget;
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(14);
    m_chatgpt = new Panel(Panel::Shape{.fill = 1, .border = false, .radius = 12, .inset = false});
    m_chatgpt->setObjectName(u"chatgpt"_s);
    auto* well = new QVBoxLayout(m_chatgpt);
    well->setContentsMargins(14, 14, 14, 14);
    content->addWidget(m_chatgpt);
    auto* spendList = new QWidget;
    m_spendRows = new QVBoxLayout(spendList);
    m_spendRows->setContentsMargins(0, 0, 0, 0);
    m_spendRows->setSpacing(6);
    content->addWidget(spendList);

    auto* pages = new QHBoxLayout;
    pages->setSpacing(8);
    auto* google = new ZuvexButton(ZuvexButton::Kind::bordered, u"Кабинет Google"_s);
    google->setObjectName(u"googlePage"_s);
    connect(google, &QPushButton::clicked, this, [] { openInBrowser(googlePage); });
    pages->addWidget(google);
    auto* openai = new ZuvexButton(ZuvexButton::Kind::bordered, u"Кабинет OpenAI"_s);
    openai->setObjectName(u"openaiPage"_s);
    connect(openai, &QPushButton::clicked, this, [] { openInBrowser(openaiPage); });
    pages->addWidget(openai);
    pages->addStretch(1);
    content->addLayout(pages);

    content->addWidget(new SectionLead(u"Ключ нужен только Google — картинки от GPT идут через подписку ChatGPT на "
                                       u"сервере. Ключи хранятся на сервере и в приложение не отдаются; пустое поле — "
                                       u"оставить как есть."_s));
    m_geminiCaption = new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
    m_geminiCaption->setObjectName(u"geminiCaption"_s);
    m_gemini = new SecretField(QString());
    m_gemini->setObjectName(u"gemini"_s);
    content->addWidget(keyBox(m_geminiCaption, m_gemini));
    m_openai = new SecretField(ModelsState::keptKeyText());
    m_openai->setObjectName(u"openai"_s);
    // The box is kept in a member because the OpenAI key is shown only on condition: refresh()
    // hides it, caption included, unless the state reports a stored OpenAI key. The Gemini field
    // has no such condition.
    m_openaiBox = keyBox(new KitLabel(u"OpenAI — ключ сохранён"_s, Theme::font(Theme::captionSize),
                                      KitLabel::Ink::secondary),
                         m_openai);
    m_openaiBox->setObjectName(u"openaiKey"_s);
    content->addWidget(m_openaiBox);

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(10);
    m_saveButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Сохранить ключи"_s);
    m_saveButton->setObjectName(u"save"_s);
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // The coroutine starts at the call and goes on after the task handle is dropped, so the
        // click returns without waiting. The outcome arrives through the state's changed signal.
        QCoro::Task<void> task = m_state->save();
        Q_UNUSED(task);
    });
    saveRow->addWidget(m_saveButton);
    m_savedLine = new KitLabel(u"Сохранено"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
    m_savedLine->setObjectName(u"saved"_s);
    m_savedLine->setWordWrap(false);
    saveRow->addWidget(m_savedLine);
    m_failureLine = failureLine(Theme::captionSize);
    saveRow->addWidget(m_failureLine);
    saveRow->addStretch(1);
    content->addLayout(saveRow);
    body->addWidget(m_content);

    // Each edit is copied into the state at once. refresh() relies on this when it compares the
    // two: an empty key in the state beside a filled field then means that the state let go of the
    // key.
    connect(m_gemini, &SecretField::textChanged, m_state, &ModelsState::setGemini);
    connect(m_openai, &SecretField::textChanged, m_state, &ModelsState::setOpenai);
    connect(m_state, &ModelsState::changed, this, &ModelsSection::refresh);
    // Without a store nothing announces new spending, so the card and rows stay as the call below
    // lays them.
    if (store)
        connect(store, &RelayStore::spendChanged, this, &ModelsSection::rebuildSpend);
    // The signals report only later changes, so both are run once by hand. They must come after
    // all the widgets above exist, since they touch them without checking for null.
    rebuildSpend();
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = m_state->load();
        Q_UNUSED(task);
    });
}

// Empties the card and the row list and fills them again from the current report, so repeated
// calls do not pile up duplicates. With no report to show, the card is hidden and not left as an
// empty panel.
void ModelsSection::rebuildSpend()
{
    const std::optional<SpendReport> report = m_state->report();
    QLayout* well = m_chatgpt->layout();
    clearRows(well);
    m_chatgpt->setVisible(ModelsState::showsChatGPT(report));
    // The double dereference below needs showsChatGPT() to be true only for a report that is
    // present and has ChatGPT usage.
    if (ModelsState::showsChatGPT(report))
        well->addWidget(new ChatGPTLimits(*report->chatgpt, u"Подписка ChatGPT"_s));
    clearRows(m_spendRows);
    for (const ProviderSpend& s : ModelsState::spendRows(report)) {
        // The nullopt leaves out the leading symbol and the empty braces the click handler, the
        // places where PagesSection passes its link symbol and its opening call.
        auto* row = new RowItem(std::nullopt, ModelsState::providerTitle(s), s.note, ModelsState::amountText(s), {},
                                symbolGlyph(u"chevron.right"));
        row->setObjectName(u"spendRow"_s);
        m_spendRows->addWidget(row);
    }
}

// Sets each widget from the state as a whole, without asking what changed, so it can be called at
// any time and any number of times. Spend rows are not touched here.
void ModelsSection::refresh()
{
    const ModelsState& s = *m_state;
    m_busy->setVisible(s.loading());
    m_content->setVisible(!s.loading());
    m_geminiCaption->setText(s.geminiCaption());
    m_gemini->setPlaceholder(s.geminiPlaceholder());
    m_openaiBox->setVisible(s.keys().openai);
    m_savedLine->setVisible(s.saved());
    showFailure(m_failureLine, s.failure());
    m_saveButton->setEnabled(s.canSave());
    // Taken keys are cleared in the state; the fields follow.
    if (s.gemini().isEmpty() && !m_gemini->text().isEmpty())
        m_gemini->clear();
    // For example, after a save the state's key is empty while the field still holds the typed
    // text, so the field is cleared. A field that is already empty is left alone, which keeps the
    // clearing from being repeated on every refresh.
    if (s.openai().isEmpty() && !m_openai->text().isEmpty())
        m_openai->clear();
}

} // namespace zuvex
