/*
 * Holds the model keys being typed and which keys the console has, and shapes the spending report
 * into rows and texts. load() first has the store refresh its usage, then reads which keys are
 * held; save() sends both typed keys and, once that succeeds, clears the fields and runs load()
 * again. The report itself stays in the store and is taken from there on each call, while
 * m_loading spans both steps of a load.
 */
#include "App/State/ModelsState.h"

#include "ZuvexCore/Live/RelayStore.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! Which keys the console holds; a read that fails counts as none.
QCoro::Task<SpendAPI::ModelKeys> keysOrNone(RelayAPI& api)
{
    // A failure becomes an ordinary empty answer, so load()'s handler still gets a result and
    // clears m_loading.
    try {
        auto call = SpendAPI::modelKeys(api);
        co_return co_await call;
    } catch (...) {
        co_return SpendAPI::ModelKeys{};
    }
}

} // namespace

ModelsState::ModelsState(RelayStore* store, QObject* parent) : SectionState(store, parent) {}

bool ModelsState::showsChatGPT(const std::optional<SpendReport>& report)
{
    return report && report->chatgpt && !report->chatgpt->windows.isEmpty();
}

QList<ProviderSpend> ModelsState::spendRows(const std::optional<SpendReport>& report)
{
    if (!report)
        return {};
    const bool chatgpt = showsChatGPT(report);
    QList<ProviderSpend> rows;
    // With ChatGPT windows to show, rows for openai and one other provider shrink to the other
    // alone; without them both stay.
    for (const ProviderSpend& s : report->spend)
        if (!(chatgpt && s.provider == u"openai"))
            rows.append(s);
    return rows;
}

QString ModelsState::providerTitle(const ProviderSpend& spend)
{
    return spend.provider == u"openai" ? u"GPT (OpenAI)"_s : u"Gemini (Google)"_s;
}

QString ModelsState::amountText(const ProviderSpend& spend)
{
    // 3.456 gives "$3.46"; an unknown amount gives an empty text, not "$0.00".
    return spend.amount ? QString::asprintf("$%.2f", *spend.amount) : QString();
}

QString ModelsState::keptKeyText()
{
    return u"•••••••• (пусто — не менять)"_s;
}

std::optional<SpendReport> ModelsState::report() const
{
    return store() ? store()->spend() : std::nullopt;
}

QString ModelsState::geminiCaption() const
{
    return u"Gemini — "_s + (m_keys.gemini ? u"ключ сохранён"_s : u"ключа нет"_s);
}

QString ModelsState::geminiPlaceholder() const
{
    return m_keys.gemini ? keptKeyText() : u"вставьте ключ"_s;
}

void ModelsState::setGemini(const QString& typed)
{
    if (m_gemini == typed)
        return;
    m_gemini = typed;
    Q_EMIT changed();
}

void ModelsState::setOpenai(const QString& typed)
{
    if (m_openai == typed)
        return;
    m_openai = typed;
    Q_EMIT changed();
}

QCoro::Task<void> ModelsState::load()
{
    QPointer<ModelsState> self(this);
    m_loading = true;
    Q_EMIT changed();
    if (RelayStore* relay = store()) {
        // Its failures are the store's: the report it had stays.
        auto refresh = relay->refreshUsage(false);
        co_await refresh;
        // The refresh may outlast this object, so no member may be touched before this check.
        if (!self)
            co_return;
    }
    // Asked again after the wait, because the store or its connection may have gone meanwhile.
    if (!store() || !store()->api()) {
        m_keys = {};
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    auto read = run<SpendAPI::ModelKeys>(m_read, keysOrNone, [this](SpendAPI::ModelKeys keys) {
        m_keys = keys;
        m_loading = false;
    });
    co_await read;
}

QCoro::Task<void> ModelsState::save()
{
    m_saved = false;
    if (!store() || !store()->api()) {
        // Nothing goes out and nothing is said; the typed keys stay for a later try.
        setFailure(m_save, std::nullopt);
        Q_EMIT changed();
        co_return;
    }
    // Copies, so typing during the send does not change what goes out.
    const QString gemini = m_gemini;
    const QString openai = m_openai;
    auto sent = send(m_save, [gemini, openai](RelayAPI& api) { return SpendAPI::saveModelKeys(api, gemini, openai); });
    if (!co_await sent)
        co_return;
    m_gemini.clear();
    m_openai.clear();
    m_saved = true;
    // The reload signals at once, so the cleared fields show with its spinner.
    auto reload = load();
    co_await reload;
}

} // namespace zuvex
